#!/usr/bin/python3
"""foliant html in headless Chromium: keys pressed in the page must show exactly the screen that
foliant run gives for the same keys, key names on a screen must link to where their key leads, and
Esc, F and T must leave their notes.

Usage: document_page_browser_test.py FOLIANT PROGRAM.EXE SCRATCH_DIR
Exits 77 (a skip) when the browser or its driver is not installed."""

import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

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


def foliant_screen(keys):
    out = subprocess.run([FOLIANT, "run", PROGRAM, "--keys", " ".join(keys), "--dump", "json"],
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
        actions.send_keys(BROWSER_KEYS[k])
    actions.perform()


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


def main():
    os.makedirs(SCRATCH, exist_ok=True)
    page = os.path.join(SCRATCH, "page.html")
    subprocess.run([FOLIANT, "html", PROGRAM, "-o", page], check=True)
    url = "file://" + os.path.abspath(page)

    profile = tempfile.mkdtemp(prefix="chromium-profile-", dir=SCRATCH)  # new and empty
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile, "--window-size=900,700"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium refuses to run as root with its sandbox
    driver = webdriver.Chrome(service=Service(executable_path=DRIVER), options=options)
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

        # F and T need the program; Esc quits, leaving the screen, and later keys do nothing.
        open_page(driver, url)
        press(driver, ["PgDn", "F"])
        rows, _, note = page_screen(driver)
        check("needs the program" in note and "F" in note, "F leaves a note: %r" % note)
        check(rows == foliant_screen(["PgDn"])[0], "F keeps the screen")
        press(driver, ["T"])
        _, _, note = page_screen(driver)
        check("needs the program" in note and "(T)" in note, "T leaves a note: %r" % note)
        press(driver, ["Esc", "PgDn"])
        rows, _, note = page_screen(driver)
        check("quit" in note, "Esc leaves a note: %r" % note)
        check(rows == foliant_screen(["PgDn"])[0], "after Esc the last screen stays")
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)

    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
