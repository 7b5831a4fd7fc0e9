"""An outside reading of written i.VAZ files against the waybills they were made from.

Written from the meaning of the file, not from the program. A run takes the issued invoices of
its window that are not annulled, of a kind the user chose ('P', 'V', 'n'; no other) and of a
chosen status, in date order. Each gives one transport document: the consignor's and the
buyer's cards as its parties (their addresses the three lines joined), the transporter's card
(the consignor's when the waybill names none), the vehicle, its make and its drivers from a
note, the load and unload addresses from notes or else from the parties' cards, and one
product per line of a positive quantity. A missing card or note the waybill asks for, an empty
vehicle line or one without a make, and a value the official schema would refuse (a vehicle
number of more than ten characters, a product without its unit or its name) end the run with
no file.

Two readings beyond the file's rules, as the program settled them: a waybill without a single
counted line is refused (the schema wants a product), and a quantity keeps its third decimal
(the schema allows three; two decimals would round a kilogram's gram away).

Input: a JSON list of cases {"seed", "books", "request", "outcome"} (tests/support/xml_file_model.py).
"""
import os
import sys
from fractions import Fraction

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from xml_file_model import Refused, date_text, registration, run  # noqa: E402


def digits_only(text):
    return "".join(ch for ch in text if ch.isdigit()) or "0"


def quantity_text(units, decimal):
    v = Fraction(units) / 10 ** decimal * 1000
    whole, rest = divmod(v, 1)
    mille = int(whole) + (1 if rest * 2 >= 1 else 0)
    if mille % 1000 == 0:
        return str(mille // 1000)
    if mille % 10 == 0:
        return "%d.%02d" % (mille // 1000, mille % 1000 // 10)
    return "%d.%03d" % (mille // 1000, mille % 1000)


def address(card):
    if card is None:
        return "ND"
    return "".join(line + " " for line in card["address"]).strip() or "ND"


def party(card, address_name):
    block = [("RegistrationNumber", (registration(card) if card else "") or "ND"),
             ("Name", (card["name"] if card else "") or "ND"),
             (address_name, [("FullAddress", address(card))])]
    if card is not None and card["contact"]:
        block.append(("ContactInformation", card["contact"]))
    return block


def takes(req, w):
    if w["mode"] == "n" or not req["from"] <= w["date"] <= req["to"]:
        return False
    boxes = {"P": req["tax"], "V": req["waybill"], "n": req["noTax"]}
    if not boxes.get(w["kind"], False):
        return False
    statuses = "PIGAkUNe"
    return req["status"][statuses.index(w["status"])] if w["status"] in statuses else True


def schema_text(text, most, element, invalid):
    """The text; one outside the schema's length is noted in invalid, in the file's order: the
    check of the written file refuses the run naming the first (a refusal of the schema check
    has no number of its own), once every waybill has passed its own checks."""
    if not 1 <= len(text) <= most:
        invalid.append(Refused(0, "elementas " + element))
    return text


def expected(case):
    b = case["books"]
    req = case["request"]
    cards = {p["code"]: p for p in b["parties"]}
    notes = {n["code"]: n["lines"] for n in b["notes"]}
    header = [("FileDescription", [
        ("FileVersion", "iVAZ1.3.3"), ("FileDateCreated", b["clock"]),
        ("SoftwareCompanyName", b["softwareCompany"]), ("SoftwareName", "Vexador"),
        ("SoftwareVersion", b["softwareVersion"]),
        ("CreatorRegistrationNumber", "".join(ch for ch in cards[b["own"]]["register"] if ch.isdigit())[:11])])]
    documents = []
    invalid = []
    for w in sorted((w for w in b["waybills"] if takes(req, w)), key=lambda w: w["date"]):
        number = w["number"]
        consignor, buyer = cards.get(w["consignor"]), cards.get(w["buyer"])

        def note(code):
            if code not in notes:
                raise Refused(1052, "Užrašų kodas " + code)
            return notes[code]

        carrier = w["codes"][0] or w["consignor"]
        if not carrier:
            raise Refused(1087, "Prekių (paslaugų) vežėjas")
        if carrier not in cards:
            raise Refused(1052, "Vežėjas " + carrier)
        if not w["codes"][1]:
            raise Refused(1087, "Važtaraščio " + number + " Papildoma informacija 2")
        vehicle = note(w["codes"][1])
        if not vehicle[0]:
            raise Refused(1087, "Transporto priemonės valstybinis numeris")
        ident, _, model = vehicle[0].partition(" ")
        if not model:
            raise Refused(1087, "Važtaraščio " + number + " Transporto priemonės markė, modelis")
        transporter = party(cards[carrier], "TransporterAddress")
        transporter.append(("TransportMeans", [("TransportMean", [
            ("IdentityOfTransportUnits", schema_text(ident, 10, "IdentityOfTransportUnits", invalid)),
            ("MarqueModelTransportUnits", model)])]))
        if vehicle[1] and vehicle[2]:
            transporter.append(("Drivers", [("Driver", [("Name", vehicle[1]), ("Surname", vehicle[2])])]))
        load = address(consignor)
        if w["codes"][3]:
            load = note(w["codes"][3])[0]
            if not load:
                raise Refused(1087, "Pakrovimo vietos adresas")
        unload = address(buyer)
        if w["codes"][2]:
            unload = note(w["codes"][2])[0]
            if not unload:
                raise Refused(1087, "Iškrovimo vietos adresas")
        products = []
        for line in w["lines"]:
            if line["units"] > 0:
                products.append(("Product", [("ProductLineNumber", str(len(products) + 1)),
                                             ("Quantity", quantity_text(line["units"], line["decimal"])),
                                             ("UnitOfMeasure", schema_text(line["measure"], 24, "UnitOfMeasure",
                                                                           invalid)),
                                             ("ProductDescription", schema_text(line["name"], 350,
                                                                                "ProductDescription", invalid))]))
        if not products:
            raise Refused(1087, "Važtaraščio " + number + " prekės")
        documents.append(("TransportDocument", [
            ("TransportDocumentUID", [("LocalTransportDocumentUID", number)]),
            ("LocalTransportDocumentNumber", digits_only(number)),
            ("LocalTransportDocumentDate", date_text(w["date"])),
            ("PlaceOfIssueTransportDocument", [("FullAddress", address(consignor))]),
            # Goods cannot leave before the document that carries them is dated.
            ("TimeOfDispatch", date_text(max(req["dispatchDate"], w["date"])) + "T" + req["dispatchTime"] + ":00"),
            ("Consignor", party(consignor, "Address")),
            ("Consignee", party(buyer, "Address")),
            ("Transporter", transporter),
            ("ShipFrom", [("LoadAddress", [("FullAddress", load)])]),
            ("ShipTo", [("UnloadAddress", [("FullAddress", unload)])]),
            ("DeliveryData", [("Products", products)]),
            ("ComplementaryTransportInformation", [("PaymentsForDelivery", [("PaymentForDelivery", [
                ("PaymentValue", "0")])])])]))
    if invalid:
        raise invalid[0]
    if documents:
        header.append(("TransportDocuments", documents))
    return header


if __name__ == "__main__":
    run(expected)
