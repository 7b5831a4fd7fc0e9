#include "taxreports/SaftXml.h"

namespace vx::saft {

void SaftXml::open(const QString& aName) { open_.push_back({aName, false}); }

void SaftXml::start(const QString& aName)
{
    materialize();
    w_.writeStartElement(aName);
    open_.push_back({aName, true});
}

void SaftXml::close()
{
    if (open_.empty())
        return;
    if (open_.back().Written)
        w_.writeEndElement();
    open_.pop_back();
}

void SaftXml::text(const QString& aName, const QString& aValue)
{
    materialize();
    w_.writeTextElement(aName, aValue);
}

void SaftXml::optionalText(const QString& aName, const QString& aValue)
{
    if (!aValue.isEmpty())
        text(aName, aValue);
}

void SaftXml::nil(const QString& aName)
{
    materialize();
    w_.writeEmptyElement(aName);
    w_.writeAttribute(QStringLiteral("xsi:nil"), QStringLiteral("true"));
}

void SaftXml::flush()
{
    materialize();
    // An empty text ends a start tag the writer still holds open for a possible "/>".
    w_.writeCharacters(QString());
}

void SaftXml::materialize()
{
    for (Level& level : open_)
        if (!level.Written) {
            w_.writeStartElement(level.Name);
            level.Written = true;
        }
}

}  // namespace vx::saft
