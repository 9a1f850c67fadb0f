#!/usr/bin/python3
"""foliant html in headless Chromium: keys pressed in the page, the PC's keys and the page's own
stand-ins for them, must show exactly the screen that foliant run gives for the same keys; key names
on a screen must link to where their key leads; the search box must show what F shows; Esc and
T (and F, in a page without the search) must leave their notes. The volumes of a split build on
one page: n, p and the volume names move between them, and the search runs on into the next. The letters
below the line must show whole, in the page and in --dump html, and the page must fit a phone's
width.

Usage: document_page_browser_test.py FOLIANT PROGRAM.EXE SCRATCH_DIR
Exits 77 (a skip) when the browser or its driver is not installed."""

import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
except ImportError:
    print("SKIP: python3-selenium is not installed (make deps installs it)")
    sys.exit(77)

CHROMIUM = shutil.which("chromium")
DRIVER = shutil.which("chromedriver")
if not CHROMIUM or not DRIVER:
    print("SKIP: chromium or chromium-driver is not installed (make deps installs them)")
    sys.exit(77)

FOLIANT, PROGRAM, SCRATCH = sys.argv[1:4]

BROWSER_KEYS = {"PgDn": Keys.PAGE_DOWN, "PgUp": Keys.PAGE_UP, "Home": Keys.HOME, "End": Keys.END,
                "Esc": Keys.ESCAPE, "F": "f", "T": "t"}
for n in range(1, 11):
    BROWSER_KEYS["F%d" % n] = getattr(Keys, "F%d" % n)
PAGE_KEYS = ["PgDn", "PgUp", "Home", "End"] + ["F%d" % n for n in range(1, 11)]
# The page's stand-ins, as a reader types them, and the PC key each one is.
STAND_INS = [("j", "PgDn"), (" ", "PgDn"), ("k", "PgUp"), (Keys.BACKSPACE, "PgUp"), ("g", "Home"),
             ("G", "End")] + [(str(n % 10), "F%d" % n) for n in range(1, 11)]

# The shown screen's text nodes with the classes of the span around each.
READ_SCREEN = """
const shown = [...document.querySelectorAll('pre.screen')].filter(p => p.offsetParent !== null);
if (shown.length !== 1) return {shown: shown.length};
const walker = document.createTreeWalker(shown[0], NodeFilter.SHOW_TEXT);
const parts = [];
for (let n; (n = walker.nextNode());)
  parts.push([n.data, n.parentElement.tagName === 'SPAN' ? n.parentElement.className : '']);
return {shown: 1, parts: parts, note: document.getElementById('note').textContent};
"""

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def foliant_screen(keys, program=None):
    out = subprocess.run([FOLIANT, "run", program or PROGRAM, "--keys", " ".join(keys), "--dump",
                          "json"],
                         check=True, capture_output=True, text=True).stdout
    dump = json.loads(out)
    return dump["rows"], dump["attrs"]


def attribute(class_name):
    fg = bg = None
    blink = False
    for c in class_name.split():
        if c.startswith("f") and c[1:].isdigit():
            fg = int(c[1:])
        elif c.startswith("b") and c[1:].isdigit():
            bg = int(c[1:])
        elif c == "k":
            blink = True
    return (0x80 if blink else 0) | bg << 4 | fg


def page_screen(driver):
    got = driver.execute_script(READ_SCREEN)
    if got["shown"] != 1:
        return None, None, None
    rows, attrs, row, attr = [], [], "", ""
    for text, class_name in got["parts"]:
        for ch in text:
            if ch == "\n":
                rows.append(row)
                attrs.append(attr)
                row, attr = "", ""
            else:
                row += ch
                attr += "%02x" % attribute(class_name)
    return rows, attrs, got["note"]


def press(driver, keys):
    actions = ActionChains(driver)
    for k in keys:
        if k.startswith("Shift+"):
            actions.key_down(Keys.SHIFT).send_keys(BROWSER_KEYS[k[6:]]).key_up(Keys.SHIFT)
        else:
            actions.send_keys(BROWSER_KEYS[k])
    actions.perform()


def type_keys(driver, browser_keys):
    actions = ActionChains(driver)
    for k in browser_keys:
        actions.send_keys(k)
    actions.perform()


def png_pixels(png):
    """The pixels of an 8-bit RGB or RGBA PNG without interlace, as rows of (r, g, b) tuples."""
    at, chunks, header = 8, b"", None
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        data = png[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", data)
        elif kind == b"IDAT":
            chunks += data
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    bpp = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(chunks), width * bpp
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = previous[i]
            c = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * bpp:x * bpp + 3]) for x in range(width)])
        previous = line
    return rows


# For each letter of `word` on the shown screen: its box, and the box of the row its run fills.
LETTER_BOXES = """
const [word] = arguments;
const shown = [...document.querySelectorAll('pre.screen')].filter(p => p.offsetParent !== null);
const walker = document.createTreeWalker(shown[0], NodeFilter.SHOW_TEXT);
for (let n; (n = walker.nextNode());) {
  const at = n.data.indexOf(word);
  if (at < 0) continue;
  const row = n.parentElement.getBoundingClientRect();
  const boxes = [];
  for (let i = 0; i < word.length; ++i) {
    const r = document.createRange();
    r.setStart(n, at + i);
    r.setEnd(n, at + i + 1);
    const b = r.getBoundingClientRect();
    boxes.push([b.left, b.right]);
  }
  return {boxes: boxes, top: row.top, bottom: row.bottom,
          font: parseFloat(getComputedStyle(shown[0]).fontSize)};
}
return null;
"""


def check_descenders(driver, where):
    """g and y of "gypsy" (bright white over the blue row below) must reach below s's foot by a
    good part of the font size: the row below must not paint over them."""
    word = "gypsy"
    got = driver.execute_script(LETTER_BOXES, word)
    check(got is not None, "%s shows %r" % (where, word))
    if got is None:
        return
    pixels = png_pixels(driver.get_screenshot_as_png())
    top, bottom = int(got["top"]), int(got["bottom"])

    def lowest_ink(i):
        left, right = got["boxes"][i]
        lowest = None
        for y in range(max(top, 0), min(bottom, len(pixels))):
            if any(min(pixels[y][x]) > 200 for x in range(int(left), int(right) + 1)):
                lowest = y
        return lowest

    foot = lowest_ink(word.index("s"))
    for letter in "gy":
        low = lowest_ink(word.index(letter))
        check(foot is not None and low is not None and low - foot >= 0.15 * got["font"],
              "%s: %s reaches below the line (lowest ink %s, s's foot %s, font %.1f px)"
              % (where, letter, low, foot, got["font"]))


def open_page(driver, url):
    driver.get(url)
    driver.find_element(By.TAG_NAME, "body").click()


# Back to the first screen through the page's own link form, #s0, without loading it again.
def back_to_first_screen(driver):
    driver.execute_script("location.hash = '#s0'")
    for _ in range(100):
        if driver.execute_script("return document.querySelector('pre.screen.shown').id") == "s0":
            return
    check(False, "#s0 shows the first screen")


def start_browser(profile, phone=False):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile, "--window-size=900,700",
                 "--force-device-scale-factor=1"]:
        options.add_argument(flag)
    if phone:
        options.add_experimental_option("mobileEmulation", {
            "deviceMetrics": {"width": 390, "height": 844, "pixelRatio": 3.0, "touch": True},
            "userAgent": "Mozilla/5.0 (Linux; Android 14) Mobile"})
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    return webdriver.Chrome(service=Service(executable_path=DRIVER), options=options)


# How the shown screen fits the window.
FIT = """
const shown = [...document.querySelectorAll('pre.screen')].filter(p => p.offsetParent !== null)[0];
const box = shown.getBoundingClientRect();
return {inner: innerWidth, scroll: document.documentElement.scrollWidth, left: box.left,
        right: box.right, bottom: box.bottom, height: innerHeight,
        font: parseFloat(getComputedStyle(shown).fontSize)};
"""


def check_phone(url, profile):
    driver = start_browser(profile, phone=True)
    try:
        driver.get(url)
        fit = driver.execute_script(FIT)
        check(fit["inner"] == 390, "the page takes the phone's width, 390 px: %r" % fit)
        check(fit["scroll"] <= fit["inner"], "no sideways scrolling on the phone: %r" % fit)
        check(fit["right"] <= fit["inner"], "the screen fits the phone's width: %r" % fit)
        check(fit["font"] >= 7.5, "the screen's text stays legible on the phone: %r" % fit)
    finally:
        driver.quit()


# Four parts of eight pages of distinct words, too large for one program file.
def split_volumes():
    words, md = 0, ""
    for part in range(1, 5):
        md += "# Part %d\n\n" % part
        for page in range(1, 9):
            md += "## Page %d.%d\n\n" % (part, page)
            md += " ".join("word%d" % (n + words) for n in range(300)) + "\n\n"
            words += 300
    source = os.path.join(SCRATCH, "REF.md")
    with open(source, "w") as f:
        f.write(md)
    for old in os.listdir(SCRATCH):
        if old.startswith("REF") and old.endswith(".EXE"):
            os.remove(os.path.join(SCRATCH, old))
    subprocess.run([FOLIANT, "build", "--title", "Ref", source, "--split", "-o",
                    os.path.join(SCRATCH, "REF.EXE")], check=True)
    names, n = [], 1
    while os.path.exists(os.path.join(SCRATCH, "REF%d.EXE" % n)):
        names.append(os.path.join(SCRATCH, "REF%d.EXE" % n))
        n += 1
    return names


def check_volumes(driver):
    volumes = split_volumes()
    check(len(volumes) >= 2, "the split build wrote volumes: %s" % volumes)
    if len(volumes) < 2:
        return
    page = os.path.join(SCRATCH, "volumes.html")
    subprocess.run([FOLIANT, "html"] + volumes + ["-o", page], check=True)
    open_page(driver, "file://" + os.path.abspath(page))

    # A link moves the page through its address's fragment, whose event comes after the click
    # returns: the screen is read again for a while before it counts as wrong.
    def shows(keys, volume, what):
        expected = foliant_screen(keys, volumes[volume])
        deadline = time.monotonic() + 5
        while page_screen(driver)[:2] != expected and time.monotonic() < deadline:
            time.sleep(0.05)
        check(page_screen(driver)[:2] == expected, what)

    def marked():
        return driver.execute_script(
            "return [...document.querySelectorAll('#volumes a')].findIndex("
            "a => a.getAttribute('aria-current'))")

    shows([], 0, "the volumes' page opens on the first volume")
    type_keys(driver, ["n"])
    shows([], 1, "n shows the next volume's first screen")
    check(marked() == 1, "the bar marks the second volume")
    press(driver, ["PgDn", "PgDn"])
    shows(["PgDn", "PgDn"], 1, "the page keys in the second volume are its own")
    type_keys(driver, ["n"])
    shows(["PgDn", "PgDn"], 1 if len(volumes) == 2 else 2, "n on the last volume stays")
    for _ in volumes:
        type_keys(driver, ["p"])
    shows([], 0, "p leads back to the first volume")
    check(marked() == 0, "the bar marks the first volume")
    press(driver, ["End", "PgDn"])
    shows(["End", "PgDn"], 0, "PgDn on a volume's last screen stays, as in its program")

    # The second volume's name on the first screen's list, and in the bar.
    back_to_first_screen(driver)
    name = os.path.basename(volumes[1])
    shown = [p for p in driver.find_elements(By.CSS_SELECTOR, "pre.screen") if p.is_displayed()]
    links = [a for a in shown[0].find_elements(By.TAG_NAME, "a") if a.text.strip() == name]
    check(links, "the list of volumes links %s" % name)
    if links:
        links[0].click()
        shows([], 1, "the link %s shows that volume's first screen" % name)
    back_to_first_screen(driver)
    driver.find_element(By.XPATH, "//nav[@id='volumes']/a[.='%s']" % name).click()
    shows([], 1, "the bar's %s shows that volume's first screen" % name)

    # The search: on in the volume shown, on into the next, round from the first.
    # The expected screen is F's in the volume it is found in: from the screen shown there, or
    # from its first screen when it is another volume.
    last, last_word = len(volumes) - 1, "word%d" % (32 * 300 - 1)
    for volume, before, text, found_in in [(0, ["PgDn"], "word10", 0), (0, [], last_word, last),
                                          (last, ["PgDn", "PgDn"], "word", last),
                                          (last, [], "word5 ", 0), (last, ["End"], "zzqq", last)]:
        back_to_first_screen(driver)
        for _ in range(volume):
            type_keys(driver, ["n"])
        press(driver, before)
        type_keys(driver, ["f", text, Keys.ENTER])
        script = (before if found_in == volume else []) + ["F", '"%s"' % text, "Enter"]
        shows(script, found_in, "the search for %r from volume %d after %s" % (text, volume + 1,
                                                                            before))


def main():
    os.makedirs(SCRATCH, exist_ok=True)
    page = os.path.join(SCRATCH, "page.html")
    subprocess.run([FOLIANT, "html", PROGRAM, "-o", page], check=True)
    url = "file://" + os.path.abspath(page)
    picture = os.path.join(SCRATCH, "first-screen.html")
    subprocess.run([FOLIANT, "run", PROGRAM, "--dump", "html", "--output", picture], check=True)

    profile = tempfile.mkdtemp(prefix="chromium-profile-", dir=SCRATCH)  # new and empty
    driver = start_browser(profile)
    try:
        rng = random.Random(15)
        sequences = [[], ["PgDn"], ["PgDn", "PgDn", "PgUp"], ["End"], ["End", "PgUp", "Home"],
                     ["F10"], ["F10", "F3"], ["F10", "F10", "F2", "PgDn"], ["PgUp"], ["F9"],
                     ["End", "PgDn", "F1"]]
        sequences += [[rng.choice(PAGE_KEYS) for _ in range(rng.randint(3, 9))] for _ in range(8)]
        open_page(driver, url)
        for keys in sequences:
            back_to_first_screen(driver)
            press(driver, keys)
            rows, attrs, _ = page_screen(driver)
            want_rows, want_attrs = foliant_screen(keys)
            check(rows == want_rows, "rows after %s" % keys)
            check(attrs == want_attrs, "attributes after %s" % keys)

        # The stand-ins, each after a few keys, and Shift+F1, which the program passes over.
        for browser_key, pc_key in STAND_INS:
            keys = [rng.choice(PAGE_KEYS) for _ in range(rng.randint(0, 3))]
            back_to_first_screen(driver)
            press(driver, keys)
            type_keys(driver, [browser_key])
            check(page_screen(driver)[:2] == foliant_screen(keys + [pc_key]),
                  "%r after %s shows what %s does" % (browser_key, keys, pc_key))
        for keys in [["Shift+F1"], ["F10", "Shift+F1"], ["PgDn", "Shift+F2", "PgDn"]]:
            back_to_first_screen(driver)
            press(driver, keys)
            check(page_screen(driver)[:2] == foliant_screen(keys), "%s as the program does" % keys)
        help_line = driver.find_element(By.XPATH, "//p[contains(., 'Esc quits')]").text
        for named in ["PgDn (j, Space)", "PgUp (k, Backspace)", "Home (g)", "End (G)",
                      "F1 to F10 (1 to 9, 0)"]:
            check(named in help_line, "the help line names %r: %r" % (named, help_line))

        # The search box against F in the program: found further on, round from the start, in the
        # top line, in other letter case, nothing found, an entry too short to search for, and
        # keys after a search.
        searches = [([], "second part", []), (["F2"], "three parts", []), (["PgDn"], "F1", []),
                    (["F10", "F2"], "The", []), ([], "AMPERSANDS", []), ([], "<tags>", ["PgDn"]),
                    (["PgDn"], "zzqq", []), (["End"], "x", []), (["F1"], "part", ["PgDn", "PgUp"]),
                    ([], "gypsy", ["F2", "End"]), (["PgDn", "PgDn"], "first", ["Home"])]
        for before, text, after in searches:
            back_to_first_screen(driver)
            press(driver, before)
            type_keys(driver, ["f", text, Keys.ENTER])
            press(driver, after)
            script = before + ["F", '"%s"' % text, "Enter"] + after
            check(page_screen(driver)[:2] == foliant_screen(script), "the search box: %s" % script)
        check("F finds text" in driver.find_element(By.XPATH, "//p[contains(., 'Esc quits')]").text,
              "the help line names the search")

        # The letters below the line, in the page at the window's width and in --dump html.
        fit = driver.execute_script(FIT)
        check(fit["right"] <= fit["inner"] and (fit["right"] - fit["left"] >= 0.9 * fit["inner"] or
                                                fit["bottom"] >= 0.75 * fit["height"]),
              "the screen fills the window's width, or as much as its height leaves: %r" % fit)
        back_to_first_screen(driver)
        check_descenders(driver, "the page")
        driver.get("file://" + os.path.abspath(picture))
        check_descenders(driver, "--dump html")
        open_page(driver, url)

        # A key name on the menu links to the screen its key reaches.
        back_to_first_screen(driver)
        press(driver, ["F10"])
        shown = [p for p in driver.find_elements(By.CSS_SELECTOR, "pre.screen") if p.is_displayed()]
        links = [a for a in shown[0].find_elements(By.TAG_NAME, "a") if a.text.strip() == "F1"]
        check(links, "the menu links F1")
        if links:
            links[0].click()
            rows, attrs, _ = page_screen(driver)
            check((rows, attrs) == foliant_screen(["F10", "F1"]), "the F1 link shows what F1 does")

        # T needs the program; Esc quits, leaving the screen, and later keys do nothing.
        open_page(driver, url)
        press(driver, ["PgDn", "T"])
        _, _, note = page_screen(driver)
        check("needs the program" in note and "(T)" in note, "T leaves a note: %r" % note)
        press(driver, ["Esc", "PgDn"])
        rows, _, note = page_screen(driver)
        check("quit" in note, "Esc leaves a note: %r" % note)
        check(rows == foliant_screen(["PgDn"])[0], "after Esc the last screen stays")

        # Without the search, F says it needs the program.
        plain = os.path.join(SCRATCH, "page-no-search.html")
        subprocess.run([FOLIANT, "html", "--no-search", PROGRAM, "-o", plain], check=True)
        open_page(driver, "file://" + os.path.abspath(plain))
        press(driver, ["PgDn", "F"])
        rows, _, note = page_screen(driver)
        check("needs the program" in note and "(F)" in note, "F leaves a note: %r" % note)
        check(rows == foliant_screen(["PgDn"])[0], "F keeps the screen")
        check(not driver.find_element(By.ID, "find").is_displayed(), "no search box")

        check_volumes(driver)
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)
    profile = tempfile.mkdtemp(prefix="chromium-profile-", dir=SCRATCH)
    try:
        check_phone(url, profile)
    finally:
        shutil.rmtree(profile, ignore_errors=True)

    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
