"""An outside reading of written SEPA credit-transfer files against the orders they were made from.

Written from the meaning of the file, not from the program. The file holds the payment orders
of the range (direct debits and other money documents are passed over) in their code order,
each a payment block of its own with one transaction; the group header counts them and sums
their amounts, and its initiating party is the payer of the first document of the range,
whatever its kind. A party is its customer card (name, country, the first two address lines,
the digits of its register code as its id) or, without one, its code and Lithuania. The
remittance is the payment code as a structured reference, else the description's lines.

Readings beyond the file's rules, as the program settled them: an order that cannot be paid (an
account that is no IBAN, a currency other than the euro, an amount of zero or less, no date)
refuses the whole file naming it; an order without a payment code or a description has no
remittance at all (the schema wants a text of at least one character), and a description
whose first line is empty does not start with blanks; a country is
written in capitals when it is two letters, else "LT"; the message id is "MSG" and the
moment with a suffix of its own, at most 35 characters; a sum of more than 16 digits of
euro refuses the file (the header's control sum holds 18 digits with the cents; a literal reading
writes whatever its money arithmetic gives).

Input: a JSON list of cases {"seed", "books", "outcome"} (tests/support/xml_file_model.py).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xml_file_model import Refused, date_text, run  # noqa: E402


class Matches:
    """An expected text the program chooses within a rule."""

    def __init__(self, rule, text):
        self.rule, self.text = rule, text

    def __call__(self, got):
        return got is not None and self.rule(got)

    def __repr__(self):
        return self.text


def amount_text(money):
    cents = money // 100
    return "%d.%02d" % (cents // 100, cents % 100)


def iban_valid(text):
    if len(text) < 5 or len(text) > 34 or not text[:2].isalpha() or not text[2:4].isdigit() or not text.isalnum():
        return False
    digits = "".join(str(int(ch, 36)) for ch in text[4:] + text[:4])
    return int(digits) % 97 == 1


def party(cards, code):
    card = cards.get(code)
    if card is None:
        return [("Nm", code[:70]), ("PstlAdr", [("Ctry", "LT")])]
    country = card["country"]
    country = country.upper() if len(country) == 2 and country.isascii() and country.isalpha() else "LT"
    address = [("Ctry", country)] + [("AdrLine", line[:70]) for line in card["address"][:2] if line]
    block = [("Nm", card["name"][:70]), ("PstlAdr", address)]
    digits = "".join(ch for ch in card["register"][:35] if ch.isdigit())
    if digits:
        block.append(("Id", [("OrgId", [("Othr", [("Id", digits), ("SchmeNm", [("Cd", "COID")])])])]))
    return block


def remittance(order):
    if order["paymentCode"]:
        return [("RmtInf", [("Strd", [("CdtrRefInf", [("Tp", [("CdOrPrtry", [("Cd", "SCOR")])]),
                                                       ("Ref", order["paymentCode"][:35])])])])]
    lines = list(order["lines"])
    while lines and not lines[-1]:
        lines.pop()
    text = "  ".join(lines).strip()[:140]
    return [("RmtInf", [("Ustrd", text)])] if text else []


def account(order, side, word):
    iban = order[side + "Account"].replace(" ", "").upper()
    if not iban_valid(iban):
        raise Refused(None, "\"" + order["code"] + "\": " + ("nenurodyta " if not iban else "") + word)
    return iban


def expected(case):
    b = case["books"]
    cards = {c["code"]: c for c in b["customers"]}
    walk = sorted(b["orders"], key=lambda o: o["code"])
    orders = [o for o in walk if o["kind"] == "B"]
    if not orders:
        raise Refused(1097, "Nerasta nei vieno")
    blocks = []
    for n, o in enumerate(orders, 1):
        if o["currency"] != "EUR" or o["amount"] <= 0 or o["date"] == 0:
            raise Refused(None, "\"" + o["code"] + "\"")
        debtor, creditor = account(o, "payer", "mokėtojo"), account(o, "payee", "gavėjo")
        blocks.append(("PmtInf", [
            ("PmtInfId", "PMT%04d" % n), ("PmtMtd", "TRF"), ("BtchBookg", "false"), ("NbOfTxs", "1"),
            ("CtrlSum", amount_text(o["amount"])), ("PmtTpInf", [("SvcLvl", [("Cd", "SEPA")])]),
            ("ReqdExctnDt", date_text(o["date"])), ("Dbtr", party(cards, o["payer"])),
            ("DbtrAcct", [("Id", [("IBAN", debtor)])]), ("DbtrAgt", [("FinInstnId", [])]),
            ("CdtTrfTxInf", [("PmtId", [("EndToEndId", o["code"].strip()[:35])]),
                             ("Amt", [("InstdAmt", amount_text(o["amount"]))]),
                             ("Cdtr", party(cards, o["payee"])),
                             ("CdtrAcct", [("Id", [("IBAN", creditor)])])] + remittance(o))]))
    total = sum(o["amount"] for o in orders)
    if total // 100 >= 10 ** 18:
        raise Refused(None, "suma per didelė")
    header = [("MsgId", Matches(lambda t: t.startswith("MSG") and len(t) <= 35, "MSG..., at most 35")),
              ("CreDtTm", b["clock"]), ("NbOfTxs", str(len(orders))), ("CtrlSum", amount_text(total)),
              ("InitgPty", party(cards, walk[0]["payer"]))]
    return [("CstmrCdtTrfInitn", [("GrpHdr", header)] + blocks)]


if __name__ == "__main__":
    run(expected, containers=("FinInstnId",))
