#!/usr/bin/env python3
"""A plain model of the documents the debts report lists by customer.

Reads CSV lines "customer,no,date,kind,group,db,cr,discount0,discount1,doc" from standard
input: every line of a customer's cards dated up to the report's date, in the order the
report loads them (cards by account and kind, a card's lines by their number); amounts are
integers (money x 10000, whole cents), no line nets to zero. For each customer with a
balance it writes "customer,doc,amount" for every listed document, oldest first, then
"customer,,balance":
  - all the customer's lines are matched together, first in first out (fifo_model.match);
  - the listing runs from the oldest line still open to the newest line;
  - a line's amount is what the customer owes by it: its net, turned for kind 'D' and for
    kind 'C' on an account of any group other than 'T'.
"""
import csv
import os
import sys
from collections import OrderedDict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fifo_model import match  # noqa: E402


def owed(line):
    net = line["db"] - line["cr"] + line["d0"] + line["d1"]
    if line["kind"] == "D" or (line["kind"] == "C" and line["group"] != "T"):
        return -net
    return net


def main():
    customers = OrderedDict()
    for row in csv.reader(sys.stdin):
        code, no, date, kind, group, db, cr, d0, d1, doc = row
        lines = customers.setdefault(code, [])
        lines.append({"no": int(no), "date": int(date), "kind": kind, "group": group, "db": int(db),
                      "cr": int(cr), "d0": int(d0), "d1": int(d1), "doc": doc, "load": len(lines)})
    writer = csv.writer(sys.stdout, lineterminator="\n")
    for code, lines in customers.items():
        by_no = {l["no"]: l for l in lines}
        balance = sum(owed(l) for l in lines)
        if balance == 0:
            continue
        listing = False
        for no, _position, is_open, _covered, _db, _cr in match(lines):
            listing = listing or is_open == 1
            if listing:
                writer.writerow([code, by_no[no]["doc"], owed(by_no[no])])
        writer.writerow([code, "", balance])


if __name__ == "__main__":
    main()
