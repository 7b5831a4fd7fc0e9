#!/usr/bin/env python3
"""The walk that finds a customer's open items, written out step by step as the rules say.

Reads from standard input the period's start (yyyymmdd) on the first line, then CSV lines
"party,no,date,db,cr,discount0" of each party in the line list's order (by date, on one date
the lines of positive amount first, then as loaded). Amounts are integers (money x 10000).
Writes "party,no,db,cr,discount0" for each item left open, in list order.

For each party, with X the amount (db + both discounts - cr) of item i:
  - the walk starts at i = 0; an item that is not a payment (X >= 0), or a payment at
    index 0, is passed over;
  - a payment takes X as its magnitude and visits the earlier items j = 0, 1, ... while
    j < i, Y the amount of item j:
      X == Y: item i and then item j are removed, the walk restarts at i = 0;
      X <  Y: the payment's db, cr and discounts are added to item j, item i is removed,
              and the walk goes on at the same index i;
      X >  Y: item j is netted onto one side, the payment's cr is reduced by item j's db
              and its db by item j's cr, item j's discounts are added to the payment's;
              item j is removed, X -= Y, i -= 1, and the visit goes on at position j;
    with no earlier item left the walk goes on past the payment;
  - then items are removed from the front while the first one's db is 0 or less, and from
    the end while the last one is dated on or after the period's start.
"""
import sys
from collections import OrderedDict


def amount(item):
    return item["db"] + item["d0"] - item["cr"]


def walk(items):
    i = 0
    while i < len(items):
        x = amount(items[i])
        if x >= 0 or i == 0:
            i += 1
            continue
        x = -x
        j = 0
        restarted = False
        moved_on = False
        while j < i:
            pay = items[i]
            y = amount(items[j])
            if x == y:
                del items[i]
                del items[j]
                i = 0
                restarted = True
                break
            if x < y:
                items[j]["db"] += pay["db"]
                items[j]["cr"] += pay["cr"]
                items[j]["d0"] += pay["d0"]
                del items[i]
                moved_on = True
                break
            other = items[j]
            if other["db"] > other["cr"]:
                other["db"] -= other["cr"]
                other["cr"] = 0
            else:
                other["cr"] -= other["db"]
                other["db"] = 0
            pay["cr"] -= other["db"]
            pay["db"] -= other["cr"]
            pay["d0"] += other["d0"]
            del items[j]
            x -= y
            i -= 1
        if restarted or moved_on:
            continue
        i += 1
    return items


def trim(items, start):
    while items and items[0]["db"] <= 0:
        del items[0]
    while items and items[-1]["date"] >= start:
        del items[-1]
    return items


def main():
    lines = sys.stdin.read().splitlines()
    start = int(lines[0])
    parties = OrderedDict()
    for row in lines[1:]:
        if not row:
            continue
        party, no, date, db, cr, d0 = (int(v) for v in row.split(","))
        parties.setdefault(party, []).append({"no": no, "date": date, "db": db, "cr": cr, "d0": d0})
    for party, items in parties.items():
        for item in trim(walk(items), start):
            print(f"{party},{item['no']},{item['db']},{item['cr']},{item['d0']}")


main()
