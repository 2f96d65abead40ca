#include "application.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

namespace horavel::ui {
namespace {
QString& TitleStore() {
    static QString title;
    return title;
}
} // namespace

QString TitleFromExecutable(const QString& path) {
    QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

QString ProgramTitle() {
    return TitleStore();
}

void InitApplication(QApplication& app, const QString& version, const QString& desktopEntry) {
    TitleStore() = TitleFromExecutable(QCoreApplication::applicationFilePath());
    QCoreApplication::setApplicationVersion(version);
    QCoreApplication::setOrganizationName(QStringLiteral(HORAVEL_COMPANY_NAME));
    // Wayland links the windows to their desktop entry (and its icon) by it.
    if (!desktopEntry.isEmpty())
        QGuiApplication::setDesktopFileName(desktopEntry);

    QIcon icon;
    for (const int size : {32, 48, 64, 96, 128})
        icon.addFile(QStringLiteral(":/horavel/icons/horavel_%1.png").arg(size), QSize(size, size));
    app.setWindowIcon(icon);
}

} // namespace horavel::ui
