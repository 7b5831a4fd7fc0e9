#include "shell/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vx {

namespace {

// The Lithuanian catalogue predates two moves of texts in the toolkit: the standard buttons'
// ("Cancel", "Yes", "Save") to the platform theme, kept under the button box, and the file
// kinds of the pickers' lists ("Folder", "Drive") to the icon provider, kept under the file dialog.
const char* olderContext(const char* aContext)
{
    if (qstrcmp(aContext, "QPlatformTheme") == 0)
        return "QDialogButtonBox";
    if (qstrcmp(aContext, "QAbstractFileIconProvider") == 0)
        return "QFileDialog";
    return nullptr;
}

class ToolkitTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        const QString own = QTranslator::translate(context, sourceText, disambiguation, n);
        const char* older = own.isEmpty() ? olderContext(context) : nullptr;
        return older ? QTranslator::translate(older, sourceText, disambiguation, n) : own;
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
