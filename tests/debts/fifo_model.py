#!/usr/bin/env python3
"""A plain model of how a debt card's lines are matched, first in first out.

Reads CSV lines "card,no,date,db,cr,discount0,discount1" from standard input, in the order
the card's lines were loaded; amounts are integers (money x 10000, whole cents) and no line
nets to zero. Writes "card,no,position,open,covered,db,cr" per line in card order:
  - the lines sort by date, a debit (positive net) before a credit of the same day, and
    otherwise in load order;
  - the credits, all of them whatever their date, pay the oldest debits first: a debit they
    pay in full is settled; the first one they do not is open with the paid part as its
    covered part; later debits are open with nothing covered;
  - db and cr: how a line without discounts is stored. While the card's balance before the
    line is positive its movement goes on the debit side, otherwise on the credit side; a
    line that takes the balance across zero is split: the part that closes the old balance
    stays on the old side with the opposite sign, the rest goes on the new side. A line
    with a discount gets "-" for both.
"""
import csv
import sys
from collections import OrderedDict


def match(lines):
    def net(l):
        return l["db"] - l["cr"] + l["d0"] + l["d1"]

    ordered = sorted(lines, key=lambda l: (l["date"], 0 if net(l) > 0 else 1, l["load"]))
    out = []
    balance = 0
    for l in ordered:
        m = l["db"] - l["cr"]
        if l["d0"] or l["d1"]:
            split = ("-", "-")
        elif balance > 0:
            split = (m, 0) if balance + m >= 0 else (-balance, -(m + balance))
        else:
            split = (m + balance, balance) if balance + m > 0 else (0, -m)
        balance += net(l)
        out.append([l, split])
    unpaid_credit = -sum(net(l) for l in ordered if net(l) < 0)
    rows = []
    for position, (l, split) in enumerate(out):
        n = net(l)
        is_open, covered = 0, 0
        if n > 0:
            if unpaid_credit >= n:
                unpaid_credit -= n
            else:
                is_open, covered = 1, unpaid_credit
                unpaid_credit = 0
        rows.append([l["no"], position, is_open, covered, split[0], split[1]])
    return rows


def main():
    cards = OrderedDict()
    for row in csv.reader(sys.stdin):
        card, no, date, db, cr, d0, d1 = (int(x) for x in row)
        lines = cards.setdefault(card, [])
        lines.append({"no": no, "date": date, "db": db, "cr": cr, "d0": d0, "d1": d1, "load": len(lines)})
    writer = csv.writer(sys.stdout, lineterminator="\n")
    for card, lines in cards.items():
        for r in match(lines):
            writer.writerow([card] + r)


if __name__ == "__main__":
    main()
