// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "application.h"

#include "accessibility.h"
#include "caret_rest.h"
#include "horavel_build.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

namespace horavel::ui {
namespace {
QString& TitleStore() {
    static QString title;
    return title;
}

// Qt's translations come from the system (Debian's qt6-translations-l10n),
// or on Windows from the program's own resources; without them Qt's texts
// stay English and the program works as before.
void LoadQtTranslations(QApplication& app) {
    auto* translator = new QTranslator(&app);
    for (const QString& folder : {QStringLiteral(":/horavel/translations"),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    delete translator;
}

// The desktop needs the icon only to list the window, and reading its
// pictures first would hold the window back: they are read as soon as the
// first window (or box) has been drawn.
class IconAfterFirstFrame : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched->isWindowType() &&
            static_cast<QWindow*>(watched)->isExposed()) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] { QApplication::setWindowIcon(ProgramIcon()); });
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static QIcon ProgramIcon() {
        QIcon icon;
        for (const int size : {32, 48, 64, 96, 128})
            icon.addFile(QStringLiteral(":/horavel/icons/horavel_%1.png").arg(size),
                         QSize(size, size));
        return icon;
    }
};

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

    app.installEventFilter(new IconAfterFirstFrame(&app));

    // The Hei faces have no bold style of their own, and Qt thickens their
    // strokes only below 64 pixels unless told to at every size.
    if (!qEnvironmentVariableIsSet("QT_NO_SYNTHESIZED_BOLD_LIMIT"))
        qputenv("QT_NO_SYNTHESIZED_BOLD_LIMIT", "1");
    InstallAccessibleFactory();

    LoadQtTranslations(app);
    new CaretRest(CaretRest::kDefaultDelay, &app);
}

} // namespace horavel::ui
