#!/usr/bin/env python3
"""Builds real Markdown documents as a new user would and checks how they read.

For each document (a .md or .md.gz path; by default a mix of READMEs, API
references and contributor guides from /usr/share/doc) it runs
`foliant build --title NAME` (and `--split` when the build says the document is
too large), then checks the built program files:

- wide: lines other than code wider than 80 shown columns;
- tags: raw HTML tags or entities shown outside code;
- links: link addresses of the source not found in the text;
- find: three-word phrases of random paragraphs that F does not bring on screen.

Prints one row per document and the warnings of each build. Run by hand:
    bench/real_markdown.py [--foliant build/cli/foliant] [--phrases N] [DOC ...]
    bench/real_markdown.py --reference   # about 262 KB of docs joined, built with --split
    bench/real_markdown.py --time DOC    # DOC built as Markdown and as plain text, in turns
"""

import argparse
import gzip
import html
import json
import os
import random
import re
import subprocess
import sys
import tempfile

DEFAULT_DOCUMENTS = [
    "/usr/share/doc/nodejs/api/os.md",
    "/usr/share/doc/nodejs/api/path.md",
    "/usr/share/doc/nodejs/api/punycode.md",
    "/usr/share/doc/nodejs/api/url.md",
    "/usr/share/doc/nodejs/api/webcrypto.md",
    "/usr/share/doc/nodejs/README.md",
    "/usr/share/doc/nodejs/contributing/primordials.md",
    "/usr/share/doc/libbenchmark-dev/benchmark/user_guide.md.gz",
    "/usr/share/doc/python3-xmltodict/README.md.gz",
    "/usr/share/doc/systemd/CODING_STYLE.md.gz",
    "/usr/share/doc/systemd/UIDS-GIDS.md.gz",
    "/usr/share/doc/zstd/CONTRIBUTING.md.gz",
    "/usr/share/doc/tcl8.6/README.md.gz",
    "/usr/share/doc/libjpeg-dev/README.md.gz",
    "/usr/share/doc/git/README.md",
    "/usr/share/doc/python3-pip/html/topics/dependency-resolution.md.gz",
    "/usr/share/doc/polkitd/NEWS.md.gz",
    "/usr/share/doc/libcrypt-dev/README.md.gz",
]

REFERENCE_DOCUMENTS = [
    "/usr/share/doc/nodejs/api/fs.md",
    "/usr/share/doc/nodejs/api/process.md",
    "/usr/share/doc/nodejs/api/buffer.md",
    "/usr/share/doc/nodejs/api/stream.md",
    "/usr/share/doc/nodejs/api/http.md",
]

REFERENCE_BYTES = 262000

CODE_BLOCK = 0x02
CODE_SPAN = 0x0A
KBD = 0x0E
HEADING_ATTRIBUTES = {0x0E, 0x0B, 0x0D, 0x0C, 0x06, 0x05}
TAG = re.compile(r"</?[A-Za-z][A-Za-z0-9-]*(\s+[A-Za-z-]+(=(\"[^\"]*\"|'[^']*'|[^\s>]+))?)*\s*/?>")
WORD = re.compile(r"^[A-Za-z0-9][A-Za-z0-9'._()-]*$")
ENTITY = re.compile(r"&(#[0-9]+|#x[0-9A-Fa-f]+|[A-Za-z][A-Za-z0-9]*);")
BOX = set("\u2502\u250c\u2510\u2514\u2518\u251c\u2524\u252c\u2534\u253c\u2500")


def read_source(path):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rb") as source:
        return source.read()


def styled_lines(markup):
    """Splits the built text into lines of (character, attribute) pairs; code
    attributes carry over from line to line as the viewer draws them."""
    lines = []
    attribute = 0x07
    for raw in markup.split("\n"):
        cells = []
        index = 0
        marker = False
        while index < len(raw):
            char = raw[index]
            if char == "~" and index + 1 < len(raw):
                following = raw[index + 1]
                if following == "~":
                    cells.append(("~", attribute))
                    index += 2
                    continue
                if following == "#":
                    marker = True
                    index += 3
                    continue
                pair = raw[index + 1 : index + 3]
                if re.fullmatch(r"[0-9A-Fa-f]{2}", pair):
                    attribute = int(pair, 16)
                    index += 3
                    continue
            cells.append((" " if char == "\u00a0" else char, attribute))
            index += 1
        lines.append((cells, marker))
    return lines


def run(command, **options):
    return subprocess.run(command, capture_output=True, text=True, errors="replace", **options)


def destination(written):
    """A link destination as the parser reads it: entities and backslash escapes decoded."""
    return html.unescape(re.sub(r"\\([!-/:-@\[-`{-~])", r"\1", written))


def source_links(text):
    """The link addresses a reader should find: inline links, reference
    definitions, autolinks and bare URLs, outside code."""
    text = re.sub(r"^([ \t]*)(```|~~~).*?^\1\2[^\n]*$", "", text, flags=re.M | re.S)
    text = re.sub(r"^(    |\t).*$", "", text, flags=re.M)
    text = re.sub(r"<!--.*?-->", "", text, flags=re.S)
    definitions = {}
    for match in re.finditer(r"^ {0,3}\[([^\]]+)\]:\s*<?([^\s<>\[]+)>?(\s|$)", text, flags=re.M):
        definitions[match.group(1).lower()] = destination(match.group(2))
    text = re.sub(r"^ {0,3}\[([^\]]+)\]:.*$", "", text, flags=re.M)
    used = {label.lower() for label in re.findall(r"\[([^\]]+)\]", text)}
    text = re.sub(r"(`+)(?:(?!\1).)+\1", "", text, flags=re.S)
    images = set()
    for match in re.finditer(r"!\[[^\]]*\]\(\s*<?([^)\s>]+)", text):
        images.add(match.group(1))
    for match in re.finditer(r"<img[^>]*\ssrc\s*=\s*[\"']([^\"']+)[\"']", text):
        images.add(html.unescape(match.group(1)))
    links = set()
    for match in re.finditer(r"\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)", text):
        links.add(destination(match.group(1)))
    links.update(address for label, address in definitions.items() if label in used)
    for match in re.finditer(r"href\s*=\s*[\"']([^\"']+)[\"']", text):
        links.add(html.unescape(match.group(1)))
    for match in re.finditer(r"(?<![(<\"'=\[])\bhttps?://[^\s<>)\]\"'`*]+", text):
        links.add(match.group(0).rstrip(".,;:!?"))
    return {link for link in links - images if not link.startswith("#")}


def squashed(text):
    return re.sub(r"\s+", "", text)


def check_program(foliant, program, workdir, source_text, phrases, rng):
    outcome = {"wide": 0, "tags": [], "phrases": 0, "missed": [], "styled_phrases": 0, "styled_missed": []}
    extracted = os.path.join(workdir, "x")
    result = run([foliant, "extract", "--force", program, "-o", extracted])
    if result.returncode != 0:
        outcome["error"] = result.stderr.strip()
        return outcome, ""
    with open(os.path.join(extracted, "document.txt"), encoding="utf-8") as document:
        lines = styled_lines(document.read())
    plain = []
    candidates = []
    for cells, marker in lines:
        shown = "".join(char for char, _ in cells)
        plain.append(shown)
        in_code_block = bool(cells) and all(attribute == CODE_BLOCK for char, attribute in cells if char != " ")
        if len(shown.rstrip()) > 80 and not in_code_block:
            outcome["wide"] += 1
            outcome.setdefault("wide_lines", []).append(shown)
        text = "".join(char if attribute not in (CODE_BLOCK, CODE_SPAN, KBD) else "\0" for char, attribute in cells)
        for match in list(TAG.finditer(text)) + list(ENTITY.finditer(text)):
            outcome["tags"].append(match.group(0))
        first = next((attribute for char, attribute in cells if char != " "), None)
        if not marker and first is not None and first not in HEADING_ATTRIBUTES | {CODE_BLOCK}:
            if not any(char in BOX for char, _ in cells) and len(shown.split()) >= 3:
                candidates.append(cells)
    for cells in rng.sample(candidates, min(phrases, len(candidates))):
        words = []  # each word with the attributes of its characters
        for match in re.finditer(r"\S+", "".join(char for char, _ in cells)):
            words.append((match.group(0), {cells[i][1] for i in range(match.start(), match.end())}))
        starts = [i for i in range(len(words) - 2) if all(WORD.match(w) for w, _ in words[i : i + 3])]
        if not starts:
            continue
        start = rng.choice(starts)
        phrase = " ".join(w for w, _ in words[start : start + 3])
        styles = set().union(*(a for _, a in words[start : start + 3]))
        kind = "phrases" if len(styles) == 1 else "styled_phrases"
        screen = run([foliant, "run", program, "--keys", 'F "%s" Enter' % phrase, "--dump", "json"])
        outcome[kind] += 1
        try:
            rows = json.loads(screen.stdout)["rows"]
        except (ValueError, KeyError):
            outcome["missed" if kind == "phrases" else "styled_missed"].append(phrase + " (no screen)")
            continue
        window = "\n".join(row.replace("\u00a0", " ") for row in rows[1:24]).lower()
        if phrase.lower() not in window:
            outcome["missed" if kind == "phrases" else "styled_missed"].append(phrase)
    return outcome, "\n".join(plain)


def build_and_check(foliant, path, workdir, phrases, rng, split=False):
    name = os.path.basename(path).replace(".gz", "")
    source = os.path.join(workdir, name)
    with open(source, "wb") as copy:
        copy.write(read_source(path))
    title = os.path.splitext(name)[0]
    output = os.path.join(workdir, "DOC.EXE")
    command = [foliant, "build", "--title", title, source, "-o", output]
    result = run(command + (["--split"] if split else []))
    row = {"document": path, "size": os.path.getsize(source), "split": split, "status": result.returncode}
    if result.returncode != 0 and not split and "--split" in result.stderr:
        row["too_large"] = result.stderr.strip().splitlines()[-1]
        result = run(command + ["--split"])
        row["split"] = True
        row["status"] = result.returncode
    row["messages"] = result.stderr.strip().splitlines()
    if result.returncode != 0:
        return row
    programs = sorted(
        os.path.join(workdir, entry) for entry in os.listdir(workdir) if re.fullmatch(r"DOC\d*\.EXE", entry)
    )
    row["volumes"] = len(programs)
    with open(source, encoding="utf-8", errors="replace") as text:
        source_text = text.read()
    totals = {"wide": 0, "tags": [], "phrases": 0, "missed": [], "wide_lines": []}
    totals.update({"styled_phrases": 0, "styled_missed": []})
    all_text = ""
    for program in programs:
        start = run([foliant, "run", program, "--dump", "json"])
        if start.returncode != 0 or json.loads(start.stdout)["state"] != "waiting":
            totals.setdefault("errors", []).append(program + " does not run")
        outcome, text = check_program(foliant, program, workdir, source_text, phrases, rng)
        for key in ("wide", "phrases", "styled_phrases"):
            totals[key] += outcome[key]
        for key in ("tags", "missed", "styled_missed", "wide_lines"):
            totals[key] += outcome.get(key, [])
        all_text += text
        os.remove(program)
    links = source_links(source_text)
    text = squashed(all_text)
    row["links"] = len(links)
    row["lost_links"] = sorted(link for link in links if squashed(link) not in text)
    row.update(totals)
    return row


def warning_kinds(messages):
    kinds = {}
    for message in messages:
        match = re.search(r"warning: (.*)", message)
        if not match:
            continue
        kind = re.sub(r"\d+", "N", re.sub(r"\"[^\"]*\"", "C", match.group(1)))[:70]
        kinds.setdefault(kind, [0, match.group(1)])[0] += 1
    return kinds


def print_rows(rows, verbose):
    print(
        "%-60s %7s %6s %4s %5s %4s %7s %6s %7s"
        % ("document", "bytes", "built", "wide", "tags", "vols", "links", "F", "F-style")
    )
    for row in rows:
        built = "yes" if row["status"] == 0 else "NO"
        if row.get("too_large"):
            built += "+sp"
        elif row["split"]:
            built = "split" if row["status"] == 0 else "NO"
        if row["status"] != 0:
            print("%-60s %7d %6s" % (row["document"][-60:], row["size"], built))
            continue
        print(
            "%-60s %7d %6s %4d %5d %4d %3d/%-3d %2d/%-3d %2d/%-3d"
            % (
                row["document"][-60:],
                row["size"],
                built,
                row["wide"],
                len(row["tags"]),
                row["volumes"],
                row["links"] - len(row["lost_links"]),
                row["links"],
                row["phrases"] - len(row["missed"]),
                row["phrases"],
                row["styled_phrases"] - len(row["styled_missed"]),
                row["styled_phrases"],
            )
        )
    print()
    for row in rows:
        print("== %s" % row["document"])
        if row.get("too_large"):
            print("   too large: %s" % row["too_large"])
        for kind, (count, example) in sorted(warning_kinds(row["messages"]).items()):
            print("   warning x%d: %s" % (count, example[:150]))
        if row["status"] != 0:
            print("   " + "\n   ".join(row["messages"][:10]))
            continue
        for key in ("errors", "tags", "lost_links", "missed", "styled_missed", "wide_lines"):
            values = row.get(key) or []
            if values:
                print("   %s: %s" % (key, "; ".join(sorted(set(values)))[: 2000 if verbose else 300]))


def time_builds(foliant, path, runs):
    """Whole-process builds of a Markdown document and of the same bytes as a plain document
    (with --transliterate, which a plain build needs for the same characters), run in turns."""
    import statistics
    import time

    with tempfile.TemporaryDirectory() as workdir:
        source = read_source(path)
        markdown, plain = os.path.join(workdir, "doc.md"), os.path.join(workdir, "doc.txt")
        for name in (markdown, plain):
            with open(name, "wb") as out:
                out.write(source)
        commands = {
            "markdown": [foliant, "build", "--title", "t", markdown, "-o", os.path.join(workdir, "M.EXE")],
            "plain": [foliant, "build", "--title", "t", "--transliterate", plain, "-o", os.path.join(workdir, "P.EXE")],
        }
        seconds = {kind: [] for kind in commands}
        for _ in range(runs):
            for kind, command in commands.items():
                start = time.perf_counter()
                result = run(command)
                seconds[kind].append(time.perf_counter() - start)
                if result.returncode != 0:
                    print("%s build failed: %s" % (kind, result.stderr.strip()[:300]))
                    return 1
    medians = {kind: statistics.median(values) for kind, values in seconds.items()}
    print("%s, %d bytes, %d runs each in turns" % (path, len(source), runs))
    for kind, values in seconds.items():
        print("  %-8s median %.1f ms, min %.1f ms" % (kind, medians[kind] * 1000, min(values) * 1000))
    print("  markdown / plain: %.2f" % (medians["markdown"] / medians["plain"]))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--foliant", default=os.path.join(os.path.dirname(__file__), "..", "build", "cli", "foliant"))
    parser.add_argument("--phrases", type=int, default=8, help="phrases searched with F per program file")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--reference", action="store_true", help="join about 262 KB of docs and build with --split")
    parser.add_argument("--verbose", action="store_true")
    parser.add_argument("--time", metavar="DOC", help="time builds of DOC as Markdown and as plain text")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("documents", nargs="*")
    arguments = parser.parse_args()
    if arguments.time:
        return time_builds(arguments.foliant, arguments.time, arguments.runs)
    rng = random.Random(arguments.seed)
    rows = []
    with tempfile.TemporaryDirectory() as workdir:
        if arguments.reference:
            # One reference of about 262 KB as it ships, and one joined from several.
            joined = b""
            for path in REFERENCE_DOCUMENTS[1:]:
                joined += read_source(path) + b"\n"
            joined = joined[:REFERENCE_BYTES]
            joined = joined[: joined.rfind(b"\n#")] + b"\n"
            references = [REFERENCE_DOCUMENTS[0], os.path.join(workdir, "joined.md")]
            with open(references[1], "wb") as out:
                out.write(joined)
            for index, reference in enumerate(references):
                volumes = os.path.join(workdir, "ref%d" % index)
                os.mkdir(volumes)
                rows.append(build_and_check(arguments.foliant, reference, volumes, arguments.phrases, rng, True))
        else:
            for path in arguments.documents or DEFAULT_DOCUMENTS:
                rows.append(build_and_check(arguments.foliant, path, workdir, arguments.phrases, rng))
    print_rows(rows, arguments.verbose)
    return 0 if all(row["status"] == 0 for row in rows) else 1


if __name__ == "__main__":
    sys.exit(main())
