#!/usr/bin/env python3
"""A plain model of the debt ageing buckets.

The first line of standard input is "to_date,days1,days2,days3,days4"; then CSV lines
"customer,date,side,amount" in the cards' stored line order, amount the line's signed
amount in whole cents (x 10000), lines after the to-date left out. Writes
"customer,b1,b2,b3,b4,b5" for every customer whose buckets do not add up to 0:
  - the bounds step back from the to-date by the day counts; an amount dated on a bound
    belongs to the older bucket;
  - a payment (a negative amount on side T, a positive one elsewhere) comes off the oldest
    debts first by its size, whichever sign the side gives them; what is left over stays,
    as a credit, in the bucket of its own date;
  - when the customer's last line is on side T, an old credit moves into the nearest newer
    debt.
"""
import csv
import sys
from collections import OrderedDict
from datetime import date, timedelta


def as_date(n):
    return date(n // 10000, n // 100 % 100, n % 100)


def bucket_of(d, bounds):
    # bounds: b0 .. b4; buckets indexed 0 = B5 (oldest) .. 4 = B1
    for i, b in enumerate(reversed(bounds[1:])):  # b4, b3, b2, b1
        if d <= b:
            return i
    return 4


def ages(lines, bounds):
    b = [0] * 5
    last_side = None
    for d, side, s in lines:
        if s == 0:
            continue
        last_side = side
        # Seen from side T a debt is positive; from the other sides it is negative.
        way = 1 if side == "T" else -1
        if s * way < 0:
            size = -s * way
            for i in range(5):
                if size == 0:
                    break
                debt = b[i] * way
                if debt >= size:
                    b[i] = (debt - size) * way
                    size = 0
                else:
                    size -= debt
                    b[i] = 0
            if size:
                b[bucket_of(d, bounds)] -= size * way
        else:
            b[bucket_of(d, bounds)] += s
    if last_side == "T":
        while True:
            old = next((i for i in range(5) if b[i] != 0), None)
            if old is None or b[old] > 0:
                break
            new = next((i for i in range(old + 1, 5) if b[i] > 0), None)
            if new is None:
                break
            total = b[old] + b[new]
            if total >= 0:
                b[new], b[old] = total, 0
            else:
                b[old], b[new] = total, 0
    return b


def main():
    rows = csv.reader(sys.stdin)
    head = [int(x) for x in next(rows)]
    b0 = as_date(head[0])
    bounds = [b0]
    for days in head[1:]:
        bounds.append(bounds[-1] - timedelta(days=days))
    customers = OrderedDict()
    for code, d, side, s in rows:
        customers.setdefault(code, []).append((as_date(int(d)), side, int(s)))
    out = csv.writer(sys.stdout, lineterminator="\n")
    for code, lines in customers.items():
        b = ages(lines, bounds)
        if sum(b):
            out.writerow([code] + list(reversed(b)))


if __name__ == "__main__":
    main()
