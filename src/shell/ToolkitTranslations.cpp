#include "shell/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vx {

namespace {

// The Lithuanian catalogue predates the toolkit's move of the standard buttons' texts
// ("Cancel", "Yes", "Save") to the platform theme; it keeps them under the button box.
class ToolkitTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        const QString own = QTranslator::translate(context, sourceText, disambiguation, n);
        if (!own.isEmpty() || qstrcmp(context, "QPlatformTheme") != 0)
            return own;
        return QTranslator::translate("QDialogButtonBox", sourceText, disambiguation, n);
    }
};

}  // namespace

QTranslator* installToolkitTranslations()
{
    auto* translator = new ToolkitTranslator(QCoreApplication::instance());
    const QLocale lithuanian(QLocale::Lithuanian, QLocale::Lithuania);
    if (translator->load(lithuanian, QStringLiteral("qt"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        return translator;
    delete translator;
    return nullptr;
}

}  // namespace vx
