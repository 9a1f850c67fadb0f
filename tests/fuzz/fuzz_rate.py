#!/usr/bin/env python3
"""The rate of a fuzz target and its memory: runs it for a given time on its seeds, with the flags
make fuzz gives it, in a corpus folder of its own that starts empty, and prints the runs per second
and the resident memory at the start, half-way and at the end.

    fuzz_rate.py [--seconds N] [--seed N] FUZZER SEED_DIR_OR_FILE...

The resident memory is read from /proc every half second while the target runs: "start" is once it
has run its seeds (libFuzzer's INITED line), "end" the last reading before it stopped, "peak" the
highest, as libFuzzer reports it. Exits non-zero when the target fails or prints no rate."""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

FLAGS = ["-timeout=10", "-max_len=65536", "-rss_limit_mb=1024", "-detect_leaks=0",
         "-print_final_stats=1"]


def resident_mb(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=int, default=60)
    parser.add_argument("--seed", type=int, default=1, help="libFuzzer's random seed")
    parser.add_argument("fuzzer")
    parser.add_argument("seeds", nargs="+")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="fuzz-rate-") as corpus, \
            tempfile.TemporaryFile(mode="w+") as log:
        # A finding is written to the current folder, as libFuzzer does by default.
        command = ([args.fuzzer, "-max_total_time=%d" % args.seconds, "-seed=%d" % args.seed] +
                   FLAGS + [corpus] + args.seeds)
        fuzzer = subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT)
        readings = []  # (seconds since start, MB, whether the seeds had all run)
        started = time.monotonic()
        while fuzzer.poll() is None:
            mb = resident_mb(fuzzer.pid)
            if mb is not None:
                log.flush()
                with open(log.fileno(), closefd=False) as text:
                    text.seek(0)
                    inited = "INITED" in text.read()
                readings.append((time.monotonic() - started, mb, inited))
            time.sleep(0.5)
        log.seek(0)
        output = log.read()

    runs = re.search(r"stat::number_of_executed_units:\s*(\d+)", output)
    rate = re.search(r"stat::average_exec_per_sec:\s*(\d+)", output)
    peak = re.search(r"stat::peak_rss_mb:\s*(\d+)", output)
    if fuzzer.returncode != 0 or not (runs and rate and peak):
        sys.stderr.write(output[-4000:])
        sys.stderr.write("fuzz_rate.py: %s ended with status %d without its final stats\n" %
                         (args.fuzzer, fuzzer.returncode))
        return 1
    after_seeds = [r for r in readings if r[2]]
    if not after_seeds:
        sys.stderr.write("fuzz_rate.py: the run ended before its seeds were read\n")
        return 1
    start, end = after_seeds[0], after_seeds[-1]
    middle = min(after_seeds, key=lambda r: abs(r[0] - (start[0] + end[0]) / 2))
    print("%s: %s runs/s (%s runs in %d s, one worker); resident memory %.0f MB at the start, "
          "%.0f MB half-way, %.0f MB at the end, %s MB at the peak" %
          (os.path.basename(args.fuzzer), rate.group(1), runs.group(1), args.seconds, start[1],
           middle[1], end[1], peak.group(1)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
