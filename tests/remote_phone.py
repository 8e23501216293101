#!/usr/bin/python3
"""A guest's phone on the room's remote page, in headless Chromium at 360 px.

    remote_phone.py URL SHOTS QUERY SONG SINGER

Opens URL (read from the kiosk's QR code) in each page language, photographs
it (SHOTS/phone-LANG.png) and checks that nothing scrolls sideways and that
the controls are big enough to touch. In English it then searches QUERY in
#search, steps the pitch up twice and the tempo down once, reserves SONG from
its result's button.reserve with SINGER in #singer, waits for the entry in
#queue, and from the page asks for a wrong room code (403) and sends an
over-sized reservation (413).

Exit 0 when all holds; 77 when selenium or the browser is missing; 1 with the
reason on stderr otherwise.
"""
import os
import shutil
import sys
import tempfile

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support import expected_conditions as EC
    from selenium.webdriver.support.ui import WebDriverWait
except ImportError:
    sys.exit(77)

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
WIDTH, HEIGHT = 360, 740
# Generous: the machine may be loaded.
WAIT_S = 60
TOUCH_PX = 44

LANGUAGES = [("en", "en-US,en", "en"), ("zh-hans", "zh-CN,zh", "zh-Hans"), ("zh-hant", "zh-TW,zh", "zh-Hant")]


class Failed(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failed(what)


def browser(accept_language, profile):
    opts = webdriver.ChromeOptions()
    opts.binary_location = CHROMIUM
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                "--user-data-dir=" + profile, "--lang=" + accept_language.split(",")[0]):
        opts.add_argument(arg)
    opts.add_experimental_option("prefs", {"intl.accept_languages": accept_language})
    opts.add_experimental_option("mobileEmulation", {
        "deviceMetrics": {"width": WIDTH, "height": HEIGHT, "pixelRatio": 1.0, "touch": True},
        "userAgent": "Mozilla/5.0 (Linux; Android 13; Phone) AppleWebKit/537.36 (KHTML, like Gecko) "
                     "Chrome/120.0 Mobile Safari/537.36"})
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=opts)


def check_layout(d, lang):
    width = d.execute_script("return document.documentElement.clientWidth")
    check(width == WIDTH, "%s: the page is %s px wide, not %s" % (lang, width, WIDTH))
    scroll = d.execute_script("return Math.max(document.documentElement.scrollWidth, document.body.scrollWidth)")
    check(scroll <= width, "%s: scrolls sideways (%s > %s)" % (lang, scroll, width))
    small = d.execute_script(
        "return [...document.querySelectorAll('input,select,button')]"
        ".filter(e => e.offsetParent !== null)"
        ".map(e => [e.id || e.className, e.getBoundingClientRect()])"
        ".filter(([n, r]) => r.height < arguments[0] || r.width < arguments[0] || r.right > arguments[1] + 0.5)"
        ".map(([n, r]) => n + ' ' + Math.round(r.width) + 'x' + Math.round(r.height))", TOUCH_PX, width)
    check(not small, "%s: too small or off the edge: %s" % (lang, small))


def fetch_status(d, url, method="GET", body=None):
    return d.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "const init = {method: arguments[1], headers: {'Content-Type': 'application/json'}};"
        "if (arguments[2] !== null) init.body = arguments[2];"
        "fetch(arguments[0], init).then(r => done(r.status), e => done('error ' + e));", url, method, body)


def phone(url, shots, query, song, singer):
    base = url.rstrip("/")
    for lang, accept, html_lang in LANGUAGES:
        profile = tempfile.mkdtemp(prefix="cuepad-phone-")
        d = browser(accept, profile)
        try:
            d.set_script_timeout(WAIT_S)
            d.get(url)
            wait = WebDriverWait(d, WAIT_S)
            wait.until(EC.presence_of_element_located((By.ID, "search")))
            check(d.find_element(By.TAG_NAME, "html").get_attribute("lang") == html_lang,
                  "%s: the page speaks %s" % (lang, d.find_element(By.TAG_NAME, "html").get_attribute("lang")))
            # The link to the player is up: the warning is hidden.
            wait.until(lambda d: not d.find_element(By.ID, "link").is_displayed())
            d.find_element(By.ID, "search").send_keys(query)
            row = '#results [data-song="%d"]' % song
            wait.until(EC.element_to_be_clickable((By.CSS_SELECTOR, row + " button.reserve")))
            check_layout(d, lang)
            d.save_screenshot(os.path.join(shots, "phone-%s.png" % lang))
            if lang != "en":
                continue
            singer_box = d.find_element(By.ID, "singer")
            singer_box.clear()
            singer_box.send_keys(singer)
            for button in ("pitch-up", "pitch-up", "tempo-down"):
                d.find_element(By.ID, button).click()
            check(d.find_element(By.ID, "pitch").text == "+2", "pitch shows " + d.find_element(By.ID, "pitch").text)
            check(d.find_element(By.ID, "tempo").text == "-1", "tempo shows " + d.find_element(By.ID, "tempo").text)
            d.find_element(By.CSS_SELECTOR, row + " button.reserve").click()
            entry = '#queue [data-song="%d"]' % song
            wait.until(lambda d: any(singer in e.text for e in d.find_elements(By.CSS_SELECTOR, entry)))
            check_layout(d, lang + " (queued)")
            d.save_screenshot(os.path.join(shots, "phone-%s-reserved.png" % lang))

            code = base.rsplit("/", 1)[1]
            wrong = base.rsplit("/", 1)[0] + "/" + ("AAAAAA" if code != "AAAAAA" else "BBBBBB")
            status = fetch_status(d, wrong + "/api/state")
            check(status == 403, "a wrong code got %s" % status)
            big = '{"song":%d,"singer":"%s"}' % (song, "x" * 5000)
            status = fetch_status(d, base + "/api/reserve", "POST", big)
            check(status == 413, "an over-sized body got %s" % status)
        finally:
            d.quit()
            shutil.rmtree(profile, ignore_errors=True)


def main():
    if len(sys.argv) != 6:
        print(__doc__, file=sys.stderr)
        return 2
    if not (os.access(CHROMIUM, os.X_OK) and os.access(CHROMEDRIVER, os.X_OK)):
        return 77
    url, shots, query, song, singer = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
    try:
        phone(url, shots, query, song, singer)
    except Failed as e:
        print("remote_phone: " + str(e), file=sys.stderr)
        return 1
    except Exception as e:  # the browser's own failures: say what they were
        print("remote_phone: %s: %s" % (type(e).__name__, e), file=sys.stderr)
        return 1
    print("remote_phone: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
