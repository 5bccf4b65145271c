#!/usr/bin/env python3
"""Plays the scenes that stand on the page's own Box2D, Bullet and FreeType.

In Debian's headless chromium, phone-sized, as a player would:
  - "demo", the wheel (Box2D): a free turn stops the wheel on a prize, COLLECT
    goes back to the slot and the ledger credits the prize;
  - "demoDice", the dice (Bullet), opened first: a finger's tap throws two dice, they settle and show
    the win, the back control goes home with a credit of 1000 coins a pip;
  - "Blackjack", the card gamble (FreeType sets the cards' rank letters): the
    atlas is made without a fault and a guess deals a card.
A scene the page leaves out (its "not offered" notice) fails here by name.
Uses the browser test's own driver (browser_test.py: same arguments, exit
codes 0 pass, 1 fail, 2 bad arguments, 77 cannot run here).
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import (fail, page_session, point_of, read_store, run_test, scene,  # noqa: E402
                          test_arguments, wait_for, wait_ready, wait_settled)


def open_scene(dt, base, name):
    dt.send("Page.navigate", {"url": base + "?scene=%s&seed=7" % name})
    wait_ready(dt, 30)
    if scene(dt) != name:
        fail("the page opened %r, not %r" % (scene(dt), name))
    if point_of(dt, "NotOffered"):
        fail("the page does not offer %r: %s" % (name, " / ".join(dt.page_log()[-3:])))


def trip_home(dt, rows_before):
    """After the scene's way back: the slot is on screen and the new ledger rows end in the trip's credit."""
    wait_for("the trip returns to the slot", lambda: scene(dt) == "Plomvale", 10)
    home, rows = wait_settled(dt, rows_before, 10)
    return home, rows


def credit_of(before, rows_before, home, rows):
    new = [rows[s] for s in sorted(rows) if s not in rows_before]
    if not new or new[-1][0] != "trip credit":
        fail("back in the slot the ledger's new rows are %r, with no trip credit last" % new)
    if before + sum(a for _, a, _ in new) != home:
        fail("the balance went from %r to %r but the new rows %r say otherwise" % (before, home, new))
    return new[-1][1]


def play_wheel(dt, base):
    open_scene(dt, base, "demo")
    before, rows = read_store(dt)
    dt.tap(*wait_for("the wheel's free turn button is on screen", lambda: point_of(dt, "Canvas/FreeTurn/Spin Button"), 5))
    collect = wait_for("the wheel stops and offers COLLECT", lambda: point_of(dt, "Canvas/CollectButton"), 30, 0.2)
    dt.tap(*collect)
    home, rows_home = trip_home(dt, len(rows))
    won = credit_of(before, rows, home, rows_home)
    if won <= 0:
        fail("the wheel credited %r" % won)
    return "%g -> %g (won %g)" % (before, home, won)


def play_dice(dt, base):
    open_scene(dt, base, "demoDice")
    before, rows = read_store(dt)
    time.sleep(0.3)
    width, height = dt.evaluate("[innerWidth, innerHeight]")
    # A finger's tap on the table, with no slot before it to have let touches press.
    dt.tap(width / 2, height / 2)
    wait_for("the dice settle and show the win", lambda: point_of(dt, "EndText"), 40, 0.2)
    dt.tap(*wait_for("the back control is on screen", lambda: point_of(dt, "BackButton"), 5))
    home, rows_home = trip_home(dt, len(rows))
    won = credit_of(before, rows, home, rows_home)
    if won not in [pips * 1000 for pips in range(2, 13)]:
        fail("two dice credited %r, not 1000 coins for each of 2 to 12 pips" % won)
    return "%g -> %g (won %g)" % (before, home, won)


def play_cards(dt, base):
    open_scene(dt, base, "Blackjack")
    faults = [line for line in dt.page_log() if "Card atlas:" in line]
    if faults:
        fail("the card atlas was not made: %s" % " / ".join(faults))
    dt.tap(*wait_for("the RED guess is on screen", lambda: point_of(dt, "RedButton"), 10))
    wait_for("a guess deals a card", lambda: point_of(dt, "Card"), 5)
    return "a card dealt"


def run(args, log):
    results = {}
    with page_session(args, log) as (dt, _, base):
        for name, play in (("wheel", play_wheel), ("dice", play_dice), ("cards", play_cards)):
            started = time.monotonic()
            results[name] = play(dt, base) + " in %.1f s" % (time.monotonic() - started)
    return results


def main():
    return run_test("bonus scenes test", test_arguments(__doc__), run)


if __name__ == "__main__":
    sys.exit(main())
