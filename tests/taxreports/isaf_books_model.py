"""An outside reading of written i.SAF files against the books they were made from.

Written from the meaning of the file, not from the program. A run takes the issued
invoices of its window (not annulled, of a kind and status the user chose, with VAT when the
kind asks for it) and the received ones registered in its window: by their own date, or by
their receipt date when the company registers purchases so, the other date reaching in from
the scan around the window. Each document gives its partner once under the master files, and
its VAT groups: the lines merged by the group of their tax code, the header's VAT and total
winning over the lines where one group holds all the VAT, a received group's VAT taken from
its rate, a returned or buyer's document written negated. A document that cannot be told to
the tax authority (no VAT group, an unusable classifier code, a rate that is not its code's,
a single-group purchase whose header disagrees with its lines) ends the run with no file.
Each written document also gives the summary report a row: its groups by the classifier's
index, not negated.

Readings beyond the file's rules, as the program settled them: several groups' VAT is made to add up
to the document's (a rounding difference of up to 0.05 goes to the group of the largest
VAT, more refuses the file); a master list whose partners all lack cards is left out (the
schema wants an entry in it); a purchase of lines without a tax part and with an extra VAT
takes the header's VAT with the extra one and the rest of its total as taxable.

Input: a JSON list of cases {"seed", "books", "request", "outcome"} (tests/support/xml_file_model.py).
"""
import os
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xml_file_model import NIL, Refused, date_text, registration, run  # noqa: E402

# The classifier: code -> rate; -1 any rate (no percentage), -99 no longer usable.
CLASSIFIER = {
    "PVM1": 21, "PVM2": 9, "PVM3": 5, "PVM4": -99, "PVM25": 21, "PVM26": 9, "PVM27": 5, "PVM5": -1,
    "PVM6": 21, "PVM7": 9, "PVM8": 5, "PVM28": 0, "PVM29": -1, "PVM9": 21, "PVM30": 9, "PVM31": 5,
    "PVM10": -99, "PVM32": 21, "PVM33": 0, "PVM12": 0, "PVM13": 0, "PVM14": 0, "PVM15": -1,
    "PVM34": -1, "PVM16": 21, "PVM17": 9, "PVM18": 5, "PVM35": 0, "PVM36": -1, "PVM19": -1,
    "PVM20": 21, "PVM37": 5, "PVM38": 0, "PVM39": -1, "PVM21": 21, "PVM40": 5, "PVM41": 0,
    "PVM42": -1, "PVM22": -99, "PVM43": 21, "PVM44": 9, "PVM45": 5, "PVM46": 0, "PVM47": -1,
    "PVM23": -99, "PVM24": -99, "PVM48": -1, "PVM49": 6, "PVM51": 0, "PVM100": -1,
}
# The 1-based index of a code in the list: the summary report's column.
INDEX = {code: n for n, code in enumerate(CLASSIFIER, 1)}
# Fixed 21 % codes that may carry no rate at all.
NIL_RATE = {"PVM32", "PVM16", "PVM20", "PVM21"}

def cents(value):
    """A money amount (1/10000) rounded to whole cents, halves away from zero."""
    v = Fraction(value)
    sign = -1 if v < 0 else 1
    whole, rest = divmod(abs(v), 100)
    if rest * 2 >= 100:
        whole += 1
    return sign * int(whole) * 100


def amount_text(value):
    sign = "-" if value < 0 else ""
    c = abs(value) // 100
    text = "%s%d.%02d" % (sign, c // 100, c % 100)
    return text[:-3] if text.endswith(".00") else text


def add_months(d, months):
    y, m, day = d // 10000, d // 100 % 100, d % 100
    m += months
    y += (m - 1) // 12
    m = (m - 1) % 12 + 1
    return y * 10000 + m * 100 + day


class Books:
    def __init__(self, books):
        self.parties = {p["code"]: p for p in books["parties"]}
        self.taxcodes = {t["code"]: t for t in books["taxcodes"]}
        self.own = books["own"]

    def group_key(self, code):
        t = self.taxcodes.get(code)
        return code if t is None else t["group"]

    def no_rate(self, code):
        t = self.taxcodes.get(code)
        return t is not None and t["line1"] == ""

    def classifier(self, code):
        t = self.taxcodes.get(code)
        return t["group"] if t is not None and t["group"] else code

    def vat_code(self, code, number):
        """The classifier code and its percentage text (NIL for none)."""
        c = self.classifier(code)
        rate = CLASSIFIER.get(c)
        if rate is None or rate == -99:
            raise Refused(1051, number)
        t = self.taxcodes.get(code)
        nil = rate == -1
        if t is not None:
            line = t["line1"]
            if rate == -1:
                if line:
                    raise Refused(1143, c + " formulė")
            elif c in NIL_RATE and not line:
                nil = True
            else:
                digits = ""
                for ch in line[2:]:
                    if ch.isdigit():
                        digits += ch
                    elif digits:
                        break
                if int(digits or "0") != rate:
                    raise Refused(1160, line)
        return c, NIL if nil else str(rate)

    def country(self, card):
        if card is None:
            return "LT"
        if len(card["country"]) == 2:
            return card["country"]
        v = card["vat"].strip()
        return v[:2] if len(v) > 2 and not v[0].isdigit() else "LT"

    def partner(self, code):
        card = self.parties.get(code)
        if card is None:
            return card, [code, "ND", "ND", "LT", "ND"]
        return card, [code, card["vat"].strip() or "ND", registration(card), self.country(card),
                      card["name"] or "ND"]


def statuses_taken(status, table, boxes):
    return boxes[table.index(status)] if status in table else True


def takes_sale(req, s):
    if s["mode"] == "n" or not req["issuedFrom"] <= s["date"] <= req["issuedTo"]:
        return False
    kind = s["kind"]
    if kind == "P" and not req["invcTax"] or kind == "V" and not req["invcWaybill"] or \
            kind == "n" and not req["invcNoTax"]:
        return False
    if kind not in "PVn" and not (req["invcTax"] and s["vat"] != 0):
        return False
    if req["invcOnlyGl"] and s["transNo"] == 0:
        return False
    return statuses_taken(s["status"], "PIGAkUNe", req["invcStatus"])


def takes_purchase(req, p):
    if p["mode"] == "a":
        return False
    start, end = req["receivedFrom"], req["receivedTo"]
    date, rcpt = p["date"], p["rcpt"] or p["date"]
    # The scan reaches a year (less a month) back, or a year and a month on, for documents
    # registered by the other date.
    if req["widen"]:
        lo, hi = (start, add_months(end, 13)) if req["byReceipt"] else (add_months(start, -11), end)
    else:
        lo, hi = start, end
    if not lo <= date <= hi:
        return False
    inside = lambda d: start <= d <= end
    if req["byReceipt"]:
        if date < start or date > end and not inside(rcpt):
            return False
    elif date > end or date < start and not inside(rcpt):
        return False
    kind = p["kind"]
    boxes = {"K": req["prchReceipt"], "P": req["prchTax"], "i": req["prchBuyer"], "n": req["prchNoTax"]}
    if kind in boxes:
        if not boxes[kind]:
            return False
    elif not (req["prchTax"] and p["vat"] + p["extra"] != 0):
        return False
    if req["prchOnlyGl"] and p["transNo"] == 0:
        return False
    st = req["prchStatus"]  # Paruošta, Gauta, Grąžinta, Apmokėta, Įkelta, (NE)gauta
    status = p["status"]
    if status == "G":
        if not st[1] and not st[5]:
            return False
        return st[5] if p["mode"] == "P" else st[1]
    return statuses_taken(status, "PNAK", [st[0], st[2], st[3], st[4]])


class Group:
    def __init__(self, code, no_rate):
        self.code, self.no_rate, self.taxable, self.vat = code, no_rate, 0, 0


def merge(groups, key, code, no_rate, taxable, vat):
    g = groups.setdefault(key, Group(code, no_rate))
    g.taxable += taxable
    g.vat += vat


def sale_groups(books, s):
    groups = {}
    for line in s["lines"]:
        code = line["taxCode"] or s["taxCode"]
        if not (code or line["vat"] != 0) or line["mode"] not in "PT" or \
                not (line["units"] != 0 or line["price"] != 0):
            continue
        q = Fraction(line["units"]) / 10 ** line["decimal"]
        vat = cents(q * Fraction(line["vat"]) * 100)
        net = Fraction(line["price"]) - Fraction(line["disc"])
        if line["mode"] == "T":
            net -= Fraction(line["vat"])
        merge(groups, books.group_key(code), code, books.no_rate(code), cents(q * net * 100), vat)
    if not groups:
        raise Refused(1087, s["number"])
    items = [groups[k] for k in sorted(groups)]
    if len(items) == 1:
        items[0].vat, items[0].taxable = s["vat"], s["amount"] - s["vat"]
    else:
        taxed = [g for g in items if g.vat != 0]
        if len(taxed) == 1:
            free = sum(g.taxable for g in items if g.vat == 0)
            taxed[0].vat, taxed[0].taxable = s["vat"], s["amount"] - free - s["vat"]
        else:
            settle(items, s["vat"], s["number"])
    return items


def settle(items, vat, number):
    """Several groups' VAT adds up to the document's: a rounding difference (up to 0.05) goes
    to the group of the largest VAT, the first of equals; more is a document at odds with its
    lines. (Read literally, the rules leave several groups at their lines' sums.)"""
    difference = vat - sum(g.vat for g in items)
    if difference == 0:
        return
    if abs(difference) > 500:
        raise Refused(1034, number)
    largest = items[0]
    for g in items:
        if abs(g.vat) > abs(largest.vat):
            largest = g
    largest.vat += difference


def purchase_groups(books, p):
    groups = {}
    reverse = False
    last_zero = False
    for line in p["lines"]:
        zero = not line["taxCode"] and not line["mode"] and line["vat"] == 0 and line["taxable"] == 0
        last_zero = zero
        if line["mode"] == "r":
            reverse = True
        if zero:
            if not p["taxCode"]:
                continue
            code, taxable, vat = p["taxCode"], 0, 0
        else:
            if not (line["taxCode"] or p["taxCode"] or line["vat"] != 0) or line["mode"] not in "PT":
                continue
            code, taxable, vat = line["taxCode"] or p["taxCode"], line["taxable"], line["vat"]
        merge(groups, books.group_key(code), code, books.no_rate(code), taxable, vat)
    if not groups:
        raise Refused(1143 if reverse else 1087, p["number"])
    extra = p["extra"]
    if last_zero and len(groups) == 1:
        # The header's VAT with its extra VAT, the rest of the total taxable. (Scaling the
        # taxable by (T + X) / T and then adding the extra VAT again would count it twice: such a
        # purchase with an extra VAT could never pass the check below.)
        g = next(iter(groups.values()))
        g.vat = p["vat"] + extra
        g.taxable = p["amount"] - g.vat
    else:
        for g in groups.values():
            rate = CLASSIFIER.get(books.classifier(g.code))
            if rate is None or rate == -99:
                continue
            if rate == -1 or g.no_rate:
                g.vat = 0
            elif extra == 0 or g.code != p["taxCode"]:
                g.vat = cents(Fraction(g.taxable) * rate / 100)
        if extra != 0:
            merge(groups, books.group_key(p["taxCode"]), p["taxCode"], books.no_rate(p["taxCode"]), 0,
                  cents(extra))
    items = [groups[k] for k in sorted(groups)]
    if len(items) == 1:
        g = items[0]
        e = p["vat"] + extra
        g.vat = cents(g.vat)
        h = p["amount"] - e
        if abs(h - g.taxable) > 500 or abs(e - g.vat) > 500:
            raise Refused(1034, p["number"])
        g.taxable, g.vat = h, e
    else:
        settle(items, p["vat"] + extra, p["number"])
    return items


def element(parent, name, value=None):
    """A flat element: (path, text) with NIL for a nil one."""
    parent.append((name, value))


def totals(books, items, number, negate, sales):
    out = []
    for g in items:
        code, percent = books.vat_code(g.code, number)
        sign = -1 if negate else 1
        t = [("TaxableValue", amount_text(sign * g.taxable)), ("TaxCode", code), ("TaxPercentage", percent),
             ("Amount", amount_text(sign * g.vat))]
        if sales:
            t.append(("VATPointDate2", NIL))
        out.append(t)
    return out


def expected(case):
    """The file as its rules describe it: a nested list of (name, text or children)."""
    books = Books(case["books"])
    req = case["request"]
    b = case["books"]
    own = books.parties.get(books.own)
    reg = registration(own, vat_as_lt=True)
    if not reg:
        raise Refused(1087, books.own)
    customers, suppliers, sales, purchases = [], [], [], []
    # The summary report's rows of the written documents: groups not negated, by list index.
    rows = case["_rows"] = {"sales": [], "purchases": []}

    def row(side, date, number, returned, block, items):
        slots = {}
        for g in items:
            k = str(INDEX[books.classifier(g.code)])
            old = slots.get(k, [0, 0])
            slots[k] = [old[0] + g.taxable, old[1] + g.vat]
        rows[side].append({"date": date, "number": number, "returned": returned, "vatReg": block[1][1],
                           "name": block[4][1], "slots": {k: v for k, v in slots.items() if v != [0, 0]}})

    def partner(code, side, master):
        """The partner's card, its info block, whether it is of the special scheme; its master
        entry the first time it is named."""
        card, fields = books.partner(code)
        names = [side + "ID", "VATRegistrationNumber", "RegistrationNumber", "Country", "Name"]
        block = list(zip(names, fields))
        if card is not None and all(m[0][1][0][1] != code for m in master):
            master.append([(side, block)])
        return card, block, card is not None and card["proprty"] == "ADVNTR"

    if req["issued"]:
        for s in sorted((s for s in b["sales"] if takes_sale(req, s)), key=lambda s: s["date"]):
            card, block, adv = partner(s["buyer"], "Customer", customers)
            returned = s["status"] == "G"
            kind = ("VK" if adv else "KS") if returned else ("VS" if adv else "SF")
            items = sale_groups(books, s)
            docs = totals(books, items, s["number"], returned, True)
            row("sales", s["date"], s["number"], returned, block, items)
            sales.append([("Invoice", [("InvoiceNo", s["number"]), ("CustomerInfo", block),
                                       ("InvoiceDate", date_text(s["date"])), ("InvoiceType", kind),
                                       ("SpecialTaxation", ""), ("References", ""), ("VATPointDate", NIL),
                                       ("DocumentTotals", [("DocumentTotal", t) for t in docs])])])
    if req["received"]:
        for p in sorted((p for p in b["purchases"] if takes_purchase(req, p)), key=lambda p: p["date"]):
            card, block, adv = partner(p["supplier"], "Supplier", suppliers)
            returned = p["status"] == "N"
            if returned:
                kind = "VK" if adv else "KS"
            else:
                kind = "VS" if adv else "DS" if p["kind"] == "i" else "SF"
            rcpt = p["rcpt"] or p["date"]
            invoice_date, reg_date = (rcpt, p["date"]) if req["byReceipt"] else (p["date"], rcpt)
            items = purchase_groups(books, p)
            docs = totals(books, items, p["number"], returned or p["kind"] == "i", False)
            row("purchases", invoice_date, p["number"], returned, block, items)
            purchases.append([("Invoice", [("InvoiceNo", p["number"]),
                                           ("SupplierInfo", block),
                                           ("InvoiceDate", date_text(invoice_date)), ("InvoiceType", kind),
                                           ("SpecialTaxation", ""), ("References", ""), ("VATPointDate", NIL),
                                           ("RegistrationAccountDate", date_text(reg_date)),
                                           ("DocumentTotals", [("DocumentTotal", t) for t in docs])])])
    data_type = "F" if req["issued"] and req["received"] else "P" if req["received"] else "S"
    if req["issued"] and req["received"]:
        if sales and not purchases:
            data_type = "S"
        elif purchases and not sales:
            data_type = "P"
    window = (req["receivedFrom"], req["receivedTo"]) if req["received"] else (req["issuedFrom"], req["issuedTo"])
    header = [("FileDescription", [
        ("FileVersion", "iSAF1.2"), ("FileDateCreated", b["clock"]), ("DataType", data_type),
        ("SoftwareCompanyName", b["softwareCompany"]), ("SoftwareName", "Vexador"),
        ("SoftwareVersion", b["softwareVersion"]), ("RegistrationNumber", reg),
        ("NumberOfParts", req["numberOfParts"]), ("PartNumber", req["partNumber"]),
        ("SelectionCriteria", [("SelectionStartDate", date_text(window[0])),
                               ("SelectionEndDate", date_text(window[1]))])])]
    master, source = [], []
    # A side included but with nothing written loses its containers; so does a master list
    # whose documents' partners all lack cards (the schema wants at least one entry in it,
    # where a literal reading would leave it empty).
    if req["issued"] and sales and customers:
        master.append(("Customers", [c for cs in customers for c in cs]))
    if req["received"] and purchases and suppliers:
        master.append(("Suppliers", [s for ss in suppliers for s in ss]))
    if req["received"] and purchases:
        source.append(("PurchaseInvoices", [i for ii in purchases for i in ii]))
    if req["issued"] and sales:
        source.append(("SalesInvoices", [i for ii in sales for i in ii]))
    return [("Header", header), ("MasterFiles", master), ("SourceDocuments", source)]


def report_rows(case, check):
    """The run's report rows against those of the written documents."""
    if "_rows" not in case or "rows" not in case:
        return
    for side in ("sales", "purchases"):
        want, got = case["_rows"][side], case["rows"][side]
        check(len(want) == len(got), "%d report rows of %s, expected %d" % (len(got), side, len(want)))
        for w, g in zip(want, got):
            check(w == g, "report row of %s: expected %s, got %s" % (w["number"], w, g))


if __name__ == "__main__":
    run(expected, also=report_rows, containers=("MasterFiles", "SourceDocuments", "Customers", "Suppliers", "PurchaseInvoices",
                              "SalesInvoices", "DocumentTotals"))
