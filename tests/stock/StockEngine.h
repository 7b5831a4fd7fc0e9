#pragma once
// The stock engine tests' company: one product card in vexaPDHD with its lines, the card's
// file positioned on it as an invoice holds it, the engine's routines called on the
// company's own wrappers, and a dump of every card and line record for "nothing changed".
#include "data/Gnrl_Dat.h"
#include "data/MyErrors.h"
#include "data/Vexa_Dat.h"
#include "stock/Prod_Det.h"
#include "stock/Prod_Off.h"
#include "support/ProductFiles.h"
#include "support/RunCompany.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace vxtest {

inline long_doc_type doc(const char* aCode, uint8_t aDb = dbINVC)
{
    long_doc_type d{};
    d.Db = aDb;
    d.Code.setRaw(aCode);
    return d;
}

inline code_type code(const char* aCode)
{
    code_type c{};
    c.setRaw(aCode);
    return c;
}

// What TakeProduct hands back.
struct Issued {
    int32_t Taken = 0;
    double Cost = 0;
    long_doc_type LayerDoc{};
};

class StockEngineCompany : public RunCompany {
public:
    ProductFiles products{*this};
    product_header_record_type card{};

    TVexaBtrieve& pdhd() { return file(dbPDHD); }
    TVexaBtrieve& pdln() { return file(dbPDLN); }

    void addCard(char aMethod = 'F', uint8_t aDecimal = 0) { card = products.addCard("2010", "P1", "S1", aDecimal, aMethod); }

    // Reads the card into the card file's buffer and positions the file on it.
    product_header_record_type& position()
    {
        TKeyBuff key{};
        std::memcpy(key, &card.CtrlAcct, sizeof card.CtrlAcct + sizeof card.ProdCode + sizeof card.Store);
        int32_t ref = 0;
        pdhd().FindRecord(keys::PDHD::CtrlAcctProdCodeStore, key, ref, pdhd().Data());
        if (!pdhd().IsamOK)
            throw std::logic_error("the test card is not stored");
        return *static_cast<product_header_record_type*>(pdhd().Data());
    }
    product_header_record_type stored() { return position(); }

    void setNegativeBalances(bool aAllowed)
    {
        changeSettings("DEFAULT PRODUCT", [&](QByteArray& r) {
            r[vx::gnrl::ProductFlagsAt] = char(aAllowed ? r[vx::gnrl::ProductFlagsAt] | vx::gnrl::NegativeBalancesBit
                                                        : r[vx::gnrl::ProductFlagsAt] & ~vx::gnrl::NegativeBalancesBit);
        });
    }
    void setTransferNotes(bool aOn)
    {
        changeSettings("DEFAULT PRODUCT", [&](QByteArray& r) { r[vx::gnrl::TransferNotesAt] = aOn ? 'T' : 'N'; });
    }

    Issued take(int32_t aDate, int32_t aUnits, const long_doc_type& aDoc = doc("S-1"), bool aCommit = true,
                uint8_t aMode = 'N', double aReturnCost = 0, vx::CardLineCache* aCards = nullptr)
    {
        Issued out;
        out.Cost = aReturnCost;
        position();
        TakeProduct(pdhd(), pdln(), aDate, code("PIRK1"), aUnits, aDoc, aMode, aCommit, true, out.Taken, out.Cost,
                    out.LayerDoc, nullptr, aCards);
        return out;
    }
    void receive(int32_t aDate, int32_t aUnits, double aCost, bool aCommit = true, const char* aDoc = "P-1")
    {
        position();
        ReceiveProduct(pdhd(), pdln(), aDate, code("TIEK1"), aUnits, aCost, doc(aDoc, dbPCHD), {}, aCommit);
    }
    void order(int32_t aDate, int32_t aUnits, const long_doc_type& aDoc, bool aCommit = true)
    {
        position();
        int32_t taken = -1;
        OrderProduct(pdhd(), pdln(), aDate, code("PIRK1"), aUnits, aDoc, aCommit, taken);
    }
    void release(int32_t aUnits, const long_doc_type& aDoc)
    {
        position();
        CancelProductOrder(pdhd(), pdln(), code("PIRK1"), aUnits, aDoc);
    }

    // Every card and line record, as stored.
    std::string dump()
    {
        std::string out;
        for (const QByteArray& r : records(dbPDHD))
            out += "PDHD " + r.toHex().toStdString() + '\n';
        for (const QByteArray& r : records(dbPDLN))
            out += "PDLN " + r.toHex().toStdString() + '\n';
        return out;
    }

    // The card's stored lines of these kinds as "kind units@cost layer-date".
    QStringList linesOf(const char* aKinds)
    {
        QStringList out;
        for (const product_line_record_type& l : products.lines(card))
            if (std::strchr(aKinds, l._type))
                out << QStringLiteral("%1 %2@%3 %4").arg(QLatin1Char(l._type)).arg(l.Units).arg(l.Cost).arg(l.flDate);
        return out;
    }
};

// The numbered error a call raises (-1 for an assertion), nullopt when it raises none; the
// text goes to aText.
inline std::optional<int32_t> raised(const std::function<void()>& aCall, QString* aText = nullptr)
{
    try {
        aCall();
    } catch (const EVexadorException& e) {
        if (aText)
            *aText = e.message();
        return e.ErrorCode();
    } catch (const vx::AssertionFailure& e) {
        if (aText)
            *aText = e.message();
        return -1;
    }
    return std::nullopt;
}

}  // namespace vxtest
