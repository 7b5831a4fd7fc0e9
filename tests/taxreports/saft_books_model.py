"""An outside reading of written SAF-T audit files against the books they were made from.

Written from the meaning of the file, not from the program: a general-ledger account's
opening balance is its opening balance of the year plus every line of the year's entries
(posted or not, cancelled ones left out) dated before the period, its closing one adds the
period's lines; a total is the sum of the amounts written under it, each on the side it is
written on; the payer of money received is a customer and the payee of money paid out a
supplier; a purchase line without a product goes to the account its journal entry debits
(apart from the VAT); every party with a debt balance at the period's start or end is listed
with that balance.

Arguments: the books (JSON), the classifier's names (TSV), the files (JSON list of
{"path", "from", "to", "types"}). Prints one line per check that fails, "case N: ...", then
"checks N".
"""
import json
import sys
import xml.etree.ElementTree as ET
from decimal import Decimal

CENT = Decimal("0.01")
failures = []
checks = 0


def check(case, ok, text):
    global checks
    checks += 1
    if not ok:
        failures.append("case %d: %s" % (case, text))


def local(tag):
    return tag.split("}", 1)[-1]


def strip(root):
    for e in root.iter():
        e.tag = local(e.tag)
    return root


def text(e, path, default=None):
    f = e.find(path)
    return default if f is None else (f.text or "")


def amount(e, path):
    t = text(e, path)
    return None if t is None else Decimal(t)


def money(v):
    return Decimal(str(v)).quantize(CENT)


def signed_balance(e, when):
    d = amount(e, when + "DebitBalance")
    c = amount(e, when + "CreditBalance")
    if (d is None) == (c is None):
        return None
    return d if d is not None else -c


books = json.load(open(sys.argv[1], encoding="utf-8"))
names = {}
with open(sys.argv[2], encoding="utf-8") as f:
    next(f)
    for row in f:
        row = row.rstrip("\n")
        if row:
            code, name = row.split("\t", 1)
            names.setdefault(code, name)
files = json.load(open(sys.argv[3], encoding="utf-8"))

accounts = books["accounts"]
entries = [e for e in books["entries"] if not e["cancelled"]]
by_no = {e["no"]: e for e in books["entries"]}
own = books["own"]
vat_accounts = set(books["vat_accounts"])


def line_debit(l):
    return money(l[1]) - money(l[2])


def books_balance(code, before):
    """Debit-positive balance of an account from the year's opening up to (not incl.) a date."""
    v = money(accounts[code]["opening"])
    for e in entries:
        if e["date"] < before:
            v += sum(line_debit(l) for l in e["lines"] if l[0] == code)
    return v


def written_sides(l):
    """A line's debit and credit with a negative side moved to the other side."""
    d, c = money(l[1]), money(l[2])
    return max(d, 0) - min(c, 0), max(c, 0) - min(d, 0)


def party_amount(l):
    a = money(l["db"]) - money(l["cr"])
    kind = l["type"]
    if kind == "C":
        return a if accounts[l["ctrl"]]["group"] == "T" else -a
    if kind == "D":
        return -a
    if kind == "L":
        return a
    return Decimal(0)


def party_side(code):
    """'T' or 'l' for each side on which one of the party's cards is."""
    return {accounts[c["ctrl"]]["group"] for c in books["cards"] if c["code"] == code}


def party_balances(code, start, end):
    opening = closing = Decimal(0)
    for l in books["debt_lines"]:
        if l["code"] != code or l["date"] > end:
            continue
        closing += party_amount(l)
        if l["date"] < start:
            opening += party_amount(l)
    return opening, closing


def check_ledger(root, spec, name):
    start, end = spec["from"], spec["to"]
    gla = root.find("MasterFiles/GeneralLedgerAccounts")
    gle = root.find("GeneralLedgerEntries")
    listed = {}
    if gla is not None:
        for a in gla.findall("Account"):
            code = text(a, "AccountID")
            listed[code] = a
            check(1, code in accounts, "%s: account %s is none of the books'" % (name, code))
            if code not in accounts:
                continue
            check(1, signed_balance(a, "Opening") == books_balance(code, start),
                  "%s: %s opening %s, books %s" % (name, code, signed_balance(a, "Opening"),
                                                  books_balance(code, start)))
            check(1, signed_balance(a, "Closing") == books_balance(code, end + 1),
                  "%s: %s closing %s, books %s" % (name, code, signed_balance(a, "Closing"),
                                                  books_balance(code, end + 1)))
            table = text(a, "AccountTableID")
            description = text(a, "AccountTableDescription")
            check(2, description == names.get(table, table),
                  "%s: %s table description %r for %s" % (name, code, description, table))
    if gle is None:
        return listed
    transactions = gle.findall("Journals/Journal/Transactions/Transaction")
    debit = credit = Decimal(0)
    for t in transactions:
        entry = by_no[int(text(t, "TransactionID"))]
        lines = t.findall("Lines/Line")
        check(4, len(lines) == len(entry["lines"]), "%s: entry %d lines" % (name, entry["no"]))
        for l, b in zip(lines, entry["lines"]):
            d, c = amount(l, "DebitAmount/Amount"), amount(l, "CreditAmount/Amount")
            wd, wc = written_sides(b)
            got = (d or Decimal(0), c or Decimal(0))
            want = (wd, Decimal(0)) if wd != 0 else (Decimal(0), wc)
            check(4, got == want, "%s: entry %d line %s written %s, books %s" % (name, entry["no"], b[0], got, want))
            debit += d or 0
            credit += c or 0
            account = text(l, "AccountID")
            check(1, account in listed, "%s: line account %s not among the accounts" % (name, account))
    check_totals(gle, len(transactions), debit, credit, name, "ledger")
    # The entries listed are those of the period, system journals and cancelled ones left out.
    expected = sorted(e["no"] for e in entries if start <= e["date"] <= end and not e["system"] and e["lines"])
    check(1, sorted(int(text(t, "TransactionID")) for t in transactions) == expected,
          "%s: transactions listed" % name)
    # Every debt card of a partner the period's entries name gives its accounts.
    partners = {e["partner"] for e in entries if start <= e["date"] <= end and e["partner"]}
    for c in books["cards"]:
        if c["code"] in partners:
            for account in (c["ctrl"], c["account"]):
                if account:
                    check(3, account in listed, "%s: card %s account %s not listed" % (name, c["code"], account))
    return listed


def parties_of(root, section, item, id_name):
    out = {}
    for p in root.findall("MasterFiles/%s/%s" % (section, item)):
        out[text(p, id_name)] = p
    return out


def check_parties(root, spec, name):
    start, end = spec["from"], spec["to"]
    customers = parties_of(root, "Customers", "Customer", "CustomerID")
    suppliers = parties_of(root, "Suppliers", "Supplier", "SupplierID")
    sections = {"T": (customers, root.find("MasterFiles/Customers") is not None),
                "l": (suppliers, root.find("MasterFiles/Suppliers") is not None)}
    codes = {c["code"] for c in books["cards"]}
    for code in sorted(codes):
        opening, closing = party_balances(code, start, end)
        for side in party_side(code):
            listed, written = sections.get(side, ({}, False))
            if not written:
                continue
            if opening != 0 or closing != 0:
                check(7, code in listed, "%s: party %s with balance %s/%s not listed" % (name, code, opening, closing))
            if code in listed:
                p = listed[code]
                check(7, signed_balance(p.find("Accounts"), "Opening") == opening,
                      "%s: party %s opening %s, books %s" % (name, code,
                                                             signed_balance(p.find("Accounts"), "Opening"), opening))
                check(7, signed_balance(p.find("Accounts"), "Closing") == closing,
                      "%s: party %s closing %s, books %s" % (name, code,
                                                             signed_balance(p.find("Accounts"), "Closing"), closing))
    # Money documents of the period: the payee of money paid out is a supplier, the payer of
    # money received a customer, the company itself neither.
    for o in books["orders"]:
        if not start <= o["date"] <= end:
            continue
        received = o["type"] in ("P", "R")
        if sections["l"][1]:
            check(5, own not in suppliers, "%s: the company itself a supplier" % name)
            if not received:
                check(5, o["payee"] in suppliers, "%s: payee %s of %s not a supplier" % (name, o["payee"], o["code"]))
        if sections["T"][1] and received:
            check(5, o["payer"] in customers, "%s: payer %s of %s not a customer" % (name, o["payer"], o["code"]))
        if sections["T"][1] and not received and o["payee"] not in books["customers_by_documents"]:
            check(5, o["payee"] not in customers, "%s: payee %s of %s a customer" % (name, o["payee"], o["code"]))


def check_totals(section, count, debit, credit, name, what):
    """A section's count and totals are those of the elements written under it."""
    check(4, int(text(section, "NumberOfEntries")) == count, "%s: %s count" % (name, what))
    check(4, amount(section, "TotalDebit") == debit,
          "%s: %s TotalDebit %s, lines %s" % (name, what, amount(section, "TotalDebit"), debit))
    check(4, amount(section, "TotalCredit") == credit,
          "%s: %s TotalCredit %s, lines %s" % (name, what, amount(section, "TotalCredit"), credit))


def source_section(root, path, item, documents):
    """A section of the source documents, its items, and the books' documents by code."""
    section = root.find("SourceDocuments/" + path)
    items = [] if section is None else section.findall(item)
    return section, items, {d["code"]: d for d in books[documents]}


def check_payments(root, name):
    payments, all_payments, orders = source_section(root, "Payments", "Payment", "orders")
    sides = {"D": Decimal(0), "K": Decimal(0)}
    for p in all_payments:
        order = orders.get(text(p, "PaymentRefNo"))
        for l in p.findall("Lines/Line"):
            sides[text(l, "DebitCreditIndicator")] += amount(l, "PaymentLineAmount/Amount")
            if order is None:
                continue
            customer, supplier = text(l, "CustomerID"), text(l, "SupplierID")
            if order["type"] in ("P", "R"):
                check(5, (customer, supplier) == (order["payer"], ""),
                      "%s: payment %s parties %s/%s" % (name, order["code"], customer, supplier))
            else:
                check(5, (customer, supplier) == ("", order["payee"]),
                      "%s: payment %s parties %s/%s" % (name, order["code"], customer, supplier))
    if payments is not None:
        check_totals(payments, len(all_payments), sides["D"], sides["K"], name, "payments")


def check_purchases(root, name):
    invoices, all_invoices, purchases = source_section(root, "PurchaseInvoices", "Invoice", "purchases")
    if invoices is None:
        return
    debit = credit = Decimal(0)
    for i in all_invoices:
        lines = i.findall("Line")
        net = amount(i, "DocumentTotals/NetTotal")
        indicators = {text(l, "DebitCreditIndicator") for l in lines}
        check(4, len(indicators) == 1, "%s: invoice %s of both sides" % (name, text(i, "SystemID")))
        if indicators == {"D"}:
            debit += net
        else:
            credit += net
        purchase = purchases.get(text(i, "SystemID"))
        if purchase is None:
            continue
        entry = by_no[purchase["trans"]]
        debited = {l[0] for l in entry["lines"] if line_debit(l) > 0 and l[0] not in vat_accounts}
        for l in lines:
            if text(l, "ProductCode"):
                continue
            check(6, len(debited) == 1 and text(l, "AccountID") in debited,
                  "%s: purchase %s line on %s, its entry debits %s" % (name, purchase["code"], text(l, "AccountID"),
                                                                      sorted(debited)))
    check_totals(invoices, len(all_invoices), debit, credit, name, "purchases")


for spec in files:
    name = spec["name"]
    root = strip(ET.parse(spec["path"]).getroot())
    check_ledger(root, spec, name)
    check_parties(root, spec, name)
    check_payments(root, name)
    check_purchases(root, name)

for f in failures:
    print(f)
print("checks %d" % checks)
