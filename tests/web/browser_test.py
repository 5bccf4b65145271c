#!/usr/bin/env python3
"""Plays the browser build in Debian's headless chromium, phone-sized.

Starts slots-server on a free loopback port serving the built page, opens it in
chromium (driven over the DevTools protocol on a pipe: no other tool, nothing
downloaded) at 390 x 844 with touch, and checks as a player would:
  - the page loads and the slot is on screen within 3 s;
  - a tap on SPIN spins, and the stored balance moves by exactly what the new
    ledger rows say (the stake and any win);
  - the house banner shows its creative's picture (the art the game fetched
    and keeps in memory), not a plain box in the creative's colour;
  - a reload keeps the balance;
  - a bonus trip (the horse race) reaches its scene, is played by taps and
    returns to the slot, crediting its win through the ledger, with the
    balance on show again in its place;
  - the screenshot at 390 x 844 is filled to its edges (no bare page showing).
Prints the load time, the frame time and the wasm's size. Exits 0 when all
pass, 1 on a failure (with what the page logged), 2 on bad arguments and 77
when it cannot run here (no chromium, no built page).
"""
import argparse
import base64
import contextlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

SKIP = 77
PREFIX = "dravolk-slots:"
PAGE_BACKGROUND = (6, 8, 34)  # index.html's #060822


def fail(message):
    raise AssertionError(message)


class DevTools:
    """Chromium over --remote-debugging-pipe: JSON messages ended by NUL on fds 3 and 4."""

    def __init__(self, exe, width, height, log):
        self.profile = tempfile.mkdtemp(prefix="slots-chromium-")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + self.profile, "--remote-debugging-pipe",
                 "--window-size=%d,%d" % (width, height), "--hide-scrollbars", "--mute-audio",
                 "--autoplay-policy=no-user-gesture-required"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.append("--no-sandbox")  # chromium's sandbox cannot start as root

        def place_pipes():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.proc = subprocess.Popen([exe] + flags + ["about:blank"], stdin=subprocess.DEVNULL,
                                     stdout=log, stderr=log, preexec_fn=place_pipes, pass_fds=(3, 4))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 1
        self.events = []
        self.session = None

    def close(self):
        try:
            self.send("Browser.close", session=False, timeout=5)
        except Exception:
            pass
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        for fd in (self.to_browser, self.from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read_message(self, deadline):
        import select
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("chromium did not answer in time")
            ready, _, _ = select.select([self.from_browser], [], [], left)
            if not ready:
                continue
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                raise RuntimeError("chromium closed the DevTools pipe (exit code %s)" % self.proc.poll())
            self.buffer += chunk
        message, _, self.buffer = self.buffer.partition(b"\0")
        return json.loads(message)

    def send(self, method, params=None, session=True, timeout=30):
        mid = self.next_id
        self.next_id += 1
        msg = {"id": mid, "method": method, "params": params or {}}
        if session and self.session:
            msg["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(msg).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self._read_message(deadline)
            if reply.get("id") == mid:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"].get("message")))
                return reply.get("result", {})
            self.events.append(reply)

    def open_page(self, width, height):
        target = self.send("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        for method in ("Page.enable", "Runtime.enable"):
            self.send(method)
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": True})
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise RuntimeError("page script failed: %s" % result["exceptionDetails"].get("text"))
        return result["result"].get("value")

    def page_log(self):
        """What the page printed and threw, for a failure's message."""
        lines = []
        for e in self.events:
            if e.get("method") == "Runtime.consoleAPICalled":
                args = e["params"].get("args", [])
                lines.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
            elif e.get("method") == "Runtime.exceptionThrown":
                d = e["params"]["exceptionDetails"]
                lines.append("exception: " + d.get("exception", {}).get("description", d.get("text", "")))
        return lines

    def tap(self, x, y):
        point = [{"x": x, "y": y, "radiusX": 4, "radiusY": 4, "force": 1, "id": 1}]
        self.send("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": point})
        time.sleep(0.08)
        self.send("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


# --- what the page holds ----------------------------------------------------------------

STORE_JS = """(function() {
  var out = {};
  for (var i = 0; i < localStorage.length; ++i) {
    var k = localStorage.key(i);
    if (k.indexOf(%s) === 0) out[k] = localStorage.getItem(k);
  }
  return out;
})()""" % json.dumps(PREFIX)


def read_store(dt):
    """The stored balance and the ledger rows (seq -> (kind, amount, balance))."""
    entries = dt.evaluate(STORE_JS) or {}
    coins = entries.get(PREFIX + "s:Coins")
    if coins is None or not coins.startswith("f:"):
        fail("the page stored no balance (\"Coins\" is %r)" % coins)
    rows = {}
    for key, value in entries.items():
        if key.startswith(PREFIX + "l:"):
            amount, balance, play, kind = value.split("\t", 3)
            rows[int(key[len(PREFIX) + 2:])] = (kind, float(amount), float(balance))
    return float(coins[2:]), rows


def scene(dt):
    return dt.evaluate("Module._slots_web_scene ? UTF8ToString(Module._slots_web_scene()) : ''")


def point_of(dt, path):
    """An object's point on the page (CSS pixels), or None while it is not shown."""
    xy = dt.evaluate("""(function() {
      var x = Module.ccall('slots_web_object_x', 'number', ['string'], [%s]);
      var y = Module.ccall('slots_web_object_y', 'number', ['string'], [%s]);
      var c = document.getElementById('canvas');
      if (!(x === x) || !(y === y)) return null;
      return [x * c.clientWidth / c.width, y * c.clientHeight / c.height];
    })()""" % (json.dumps(path), json.dumps(path)))
    return tuple(xy) if xy else None


def wait_for(what, check, seconds, step=0.05):
    deadline = time.monotonic() + seconds
    while True:
        value = check()
        if value:
            return value
        if time.monotonic() > deadline:
            fail("%s: not within %g s" % (what, seconds))
        time.sleep(step)


def wait_for_maybe(check, seconds, step=0.05):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(step)
    return None


def wait_ready(dt, seconds):
    return wait_for("the page reports the game ready",
                    lambda: dt.evaluate("typeof window.slotsLoadMs === 'number' ? window.slotsLoadMs : 0"), seconds)


def wait_settled(dt, rows_before, seconds):
    """Waits until the ledger has new rows and the balance has stayed put for a second."""
    deadline = time.monotonic() + seconds
    last, quiet_since = None, None
    while time.monotonic() < deadline:
        coins, rows = read_store(dt)
        state = (coins, len(rows))
        if len(rows) > rows_before and state == last:
            if time.monotonic() - quiet_since >= 1.0:
                return coins, rows
        else:
            last, quiet_since = state, time.monotonic()
        time.sleep(0.1)
    fail("the balance did not settle within %g s after the tap" % seconds)


# --- the screenshot ------------------------------------------------------------------------

def decode_png(data):
    """RGB(A) 8-bit PNG -> (width, height, channels, rows of bytes)."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("the screenshot is not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                fail("unexpected PNG format (depth %d, colour type %d)" % (depth, colour))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, channels, rows


def bare_edge_share(png):
    """The share of pixels on the picture's outer border that are bare page or black."""
    width, height, channels, rows = decode_png(png)
    def pixel(x, y):
        p = rows[y][x * channels:x * channels + 3]
        return tuple(p)
    border = [(x, y) for x in range(width) for y in (0, 1, height - 2, height - 1)]
    border += [(x, y) for y in range(height) for x in (0, 1, width - 2, width - 1)]
    bare = sum(1 for x, y in border if pixel(x, y) in (PAGE_BACKGROUND, (0, 0, 0)))
    return width, height, bare / len(border)


# The gold coin every house creative carries at its left (assets/server/creatives).
CREATIVE_GOLD = (242, 193, 78)


def banner_of(dt):
    """The house banner on the page: (creative id, x, y, width, height) in CSS pixels, or None."""
    shown = dt.evaluate("""(function() {
      if (!Module._slots_web_house_banner) return '';
      var s = UTF8ToString(Module._slots_web_house_banner());
      if (!s) return '';
      var c = document.getElementById('canvas');
      var f = s.split(' ');
      var kx = c.clientWidth / c.width, ky = c.clientHeight / c.height;
      return [f[0], f[1] * kx, f[2] * ky, f[3] * kx, f[4] * ky];
    })()""")
    return tuple(shown) if shown else None


def banner_gold_share(png, banner):
    """The share of the banner's left fifth that is the creative's gold coin."""
    width, height, channels, rows = decode_png(png)
    _, bx, by, bw, bh = banner
    x0, x1 = max(0, int(bx)), min(width, int(bx + bw / 5))
    y0, y1 = max(0, int(by)), min(height, int(by + bh))
    seen = gold = 0
    for y in range(y0, y1):
        row = rows[y]
        for x in range(x0, x1):
            p = row[x * channels:x * channels + 3]
            seen += 1
            gold += all(abs(p[i] - CREATIVE_GOLD[i]) <= 40 for i in range(3))
    return gold / seen if seen else 0.0


def screenshot(dt):
    return base64.b64decode(dt.send("Page.captureScreenshot", {"format": "png"})["data"])


# --- the run ---------------------------------------------------------------------------------

def start_server(server, web, log, data):
    proc = subprocess.Popen([server, "--web", web, "--listen", "127.0.0.1:0"], stdout=subprocess.PIPE,
                            stderr=log, text=True, env=dict(os.environ, SLOTS_SERVER_DATA=data))
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        line = proc.stdout.readline()
        if not line:
            break
        m = re.search(r"listening on ([0-9.]+):(\d+)", line)
        if m:
            # Its access log is read on as it comes, so the server never blocks on a full pipe.
            proc.access = []
            threading.Thread(target=lambda: proc.access.extend(iter(proc.stdout.readline, "")), daemon=True).start()
            return proc, int(m.group(2))
    proc.kill()
    raise RuntimeError("slots-server did not start (see its log)")


@contextlib.contextmanager
def page_session(args, log):
    """Chromium and slots-server (serving the built page, its data in a folder of its own) for one
    test: yields (devtools, server, base address); on a failure prints the page's last log lines;
    stops both and removes the server's folder after."""
    data = tempfile.mkdtemp(prefix="slots-server-")
    dt = DevTools(args.chromium, args.width, args.height, log)
    server = None
    try:
        server, port = start_server(args.server, args.web, log, data)
        dt.open_page(args.width, args.height)
        yield dt, server, "http://127.0.0.1:%d/" % port
    except Exception:
        try:
            for line in dt.page_log()[-40:]:
                print("  page: " + line, file=sys.stderr)
        except Exception:
            pass
        raise
    finally:
        dt.close()
        if server:
            server.terminate()
            try:
                server.wait(timeout=5)
            except subprocess.TimeoutExpired:
                server.kill()
        shutil.rmtree(data, ignore_errors=True)


def run(args, log):
    figures = {}
    with page_session(args, log) as (dt, server, base):
        # The page loads and the slot is there within 3 s.
        started = time.monotonic()
        dt.send("Page.navigate", {"url": base + "?scene=Plomvale&seed=7"})
        load_ms = wait_ready(dt, 30)
        figures["load_ms"] = round(load_ms)
        figures["load_ms_seen"] = round((time.monotonic() - started) * 1000)
        if scene(dt) != "Plomvale":
            fail("the page opened in scene %r, not the slot" % scene(dt))
        if load_ms > args.load_limit_ms:
            fail("the slot took %.0f ms to appear (%d ms allowed)" % (load_ms, args.load_limit_ms))
        spin = wait_for("the SPIN button is on screen", lambda: point_of(dt, "Spin Button"), 5)
        balance_at = wait_for("the balance is on screen", lambda: point_of(dt, "CoinInfo"), 5)
        # A first visit from a country that asks for consent: the slot's privacy panel takes a YES.
        yes = wait_for_maybe(lambda: point_of(dt, "PanelCanvas/TermsOfServicePanel/AcceptButton"), 3)
        if yes:
            dt.tap(*yes)
            wait_for("the privacy panel closes on YES", lambda: point_of(dt, "PanelCanvas/TermsOfServicePanel/AcceptButton") is None, 5)
            figures["consent"] = "answered"

        # The house banner shows its creative's picture, which the game fetched and keeps in memory
        # as art: the creative's gold coin is drawn, not only a box in its colour.
        banner = wait_for("the house banner shows", lambda: banner_of(dt), 10)
        share = wait_for_maybe(lambda: banner_gold_share(screenshot(dt), banner_of(dt) or banner), 5, 0.25)
        if not share:
            fail("the house banner %r shows no picture of its creative (a plain box)" % (banner,))
        figures["banner"] = "%s, %.0f%% of its left fifth the creative's gold" % (banner[0], share * 100)

        # The screenshot at phone size is filled to its edges.
        time.sleep(0.5)
        png = screenshot(dt)
        if args.screenshot:
            with open(args.screenshot, "wb") as f:
                f.write(png)
        w, h, bare = bare_edge_share(png)
        if (w, h) != (args.width, args.height):
            fail("the screenshot is %dx%d, not %dx%d" % (w, h, args.width, args.height))
        if bare > 0.02:
            fail("%.0f%% of the screenshot's edge is bare page: the game does not fill the screen" % (bare * 100))

        # A tap on SPIN: the balance moves by exactly the new ledger rows.
        coins, rows = read_store(dt)
        dt.tap(*spin)
        after, rows_after = wait_settled(dt, len(rows), 20)
        new = [rows_after[s] for s in sorted(rows_after) if s not in rows]
        if not any(kind == "stake" and amount < 0 for kind, amount, _ in new):
            fail("the tap on SPIN took no stake (new ledger rows: %r)" % new)
        moved = coins
        for _, amount, _ in new:
            moved += amount
        if moved != after or new[-1][2] != after:
            fail("the balance went from %r to %r but the ledger's new rows %r say %r" % (coins, after, new, moved))
        figures["spin"] = "%g -> %g (%s)" % (coins, after, ", ".join("%s %g" % (k, a) for k, a, _ in new))

        # A reload keeps the balance (and writes nothing new).
        dt.send("Page.reload", {"ignoreCache": False})
        wait_ready(dt, 30)
        time.sleep(1.0)
        again, rows_again = read_store(dt)
        if again != after or rows_again != rows_after:
            fail("after a reload the balance is %r (was %r) and the ledger has %d rows (had %d)"
                 % (again, after, len(rows_again), len(rows_after)))

        # A bonus trip: the horse race, backed on red by a tap, collected, and back in the slot.
        # The trip opens by its address, with the profile as the slot leaves it. Reaching it by a
        # spin that lands the bonus symbols would need the page to fix the reels, and whatever the
        # page offers a test, every player has too. (A new player's first bonus is the horse race.)
        dt.send("Page.navigate", {"url": base + "?scene=HorseRaceGame&seed=7"})
        wait_ready(dt, 30)
        if scene(dt) != "HorseRaceGame":
            fail("the trip opened %r, not the horse race" % scene(dt))
        before_trip, trip_rows = read_store(dt)
        dt.tap(*wait_for("the horse buttons are on screen", lambda: point_of(dt, "ButtonHorseOff/ButtonRed"), 5))
        collect = wait_for("the race ends with its collect button", lambda: point_of(dt, "CollectButton"), 60, 0.25)
        dt.tap(*collect)
        wait_for("the trip returns to the slot", lambda: scene(dt) == "Plomvale", 10)
        back_at = wait_for("the balance shows again back in the slot", lambda: point_of(dt, "CoinInfo"), 5)
        if max(abs(a - b) for a, b in zip(back_at, balance_at)) > 2:
            fail("back from the trip the balance shows at %r, not in its place %r" % (back_at, balance_at))
        home, home_rows = wait_settled(dt, len(trip_rows), 10)
        credit = [home_rows[s] for s in sorted(home_rows) if s not in trip_rows]
        if not credit or credit[-1][0] != "trip credit" or before_trip + sum(a for _, a, _ in credit) != home:
            fail("back from the trip the balance is %r (was %r) with new rows %r" % (home, before_trip, credit))
        figures["trip"] = "%g -> %g (%s)" % (before_trip, home, ", ".join("%s %g" % (k, a) for k, a, _ in credit))

        # The game's requests went through the browser's fetch to the server that served the page.
        if not any("/slots/country-code.php 200" in line for line in server.access):
            fail("the page never asked slots-server for its consent country (its fetches did not arrive)")

        time.sleep(1.0)
        figures["frame_ms"] = round(dt.evaluate("Module._slots_web_frame_ms()"), 2)
        figures["frames"] = int(dt.evaluate("Module._slots_web_frames()"))
    wasm = os.path.join(args.web, "slots.wasm")
    figures["wasm_kib"] = round(os.path.getsize(wasm) / 1024) if os.path.exists(wasm) else None
    return figures


def test_arguments(doc):
    """The options every browser test takes: the page, the server, the browser, the screen, the log."""
    p = argparse.ArgumentParser(description=doc.split("\n\n")[0],
                                formatter_class=argparse.RawDescriptionHelpFormatter, epilog=doc.split("\n\n", 1)[1])
    p.add_argument("--web", required=True, help="the built page's folder (scripts/web builds build/web)")
    p.add_argument("--server", required=True, help="the slots-server executable")
    p.add_argument("--chromium", help="the browser (default: chromium on PATH)")
    p.add_argument("--size", default="390x844", help="the phone's screen, WxH (default 390x844)")
    p.add_argument("--log", help="write chromium's and slots-server's own output to this file")
    return p


def run_test(name, p, run):
    """Parses the options, skips without chromium or a built page, runs, and prints one line."""
    args = p.parse_args()
    m = re.fullmatch(r"(\d{2,4})x(\d{2,4})", args.size)
    if not m:
        p.error("--size wants WxH, e.g. 390x844; got %r" % args.size)
    args.width, args.height = int(m.group(1)), int(m.group(2))
    args.chromium = args.chromium or shutil.which("chromium") or shutil.which("chromium-browser")
    if not args.chromium:
        print("%s: skipped, no chromium on PATH (scripts/setup installs it)" % name)
        return SKIP
    if not os.path.isfile(os.path.join(args.web, "index.html")):
        print("%s: skipped, no built page in %s (scripts/web builds it)" % (name, args.web))
        return SKIP
    if not os.access(args.server, os.X_OK):
        print("%s: %s is not an executable slots-server" % (name, args.server), file=sys.stderr)
        return 2
    log = open(args.log, "w") if args.log else subprocess.DEVNULL
    started = time.monotonic()
    try:
        figures = run(args, log)
    except AssertionError as e:
        print("%s: FAILED: %s" % (name, e), file=sys.stderr)
        return 1
    except (RuntimeError, TimeoutError, OSError) as e:
        print("%s: could not run: %s" % (name, e), file=sys.stderr)
        return 1
    print("%s: passed in %.1f s: %s" % (name, time.monotonic() - started, json.dumps(figures)))
    return 0


def main():
    p = test_arguments(__doc__)
    p.add_argument("--screenshot", help="also save the phone-sized screenshot to this PNG file")
    p.add_argument("--load-limit-ms", type=int, default=3000,
                   help="how long the slot may take to appear (default 3000)")
    return run_test("browser test", p, run)


if __name__ == "__main__":
    sys.exit(main())
