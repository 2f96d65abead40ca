// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "message_box.h"

#include "application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace horavel::ui {
namespace {

MessagePresenter& Presenter() {
    static MessagePresenter presenter;
    return presenter;
}

void Present(MessageKind kind, const QString& text) {
    if (Presenter()) {
        Presenter()(kind, ProgramTitle(), text);
        return;
    }
    const QPointer<QWidget> owner = QApplication::activeWindow();
    QMessageBox box(kind == MessageKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    ProgramTitle(), text, QMessageBox::Ok, owner);
    // A message may quote a field's text: it is shown exactly as it was read,
    // tags and all.
    box.setTextFormat(Qt::PlainText);
    // The desk window stays on top; a box below it would be lost.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    // Without a window manager nobody hands the focus back, and the window's
    // shortcuts would stay deaf until the next click.
    if (owner)
        owner->activateWindow();
}

} // namespace

void SetMessagePresenter(MessagePresenter presenter) {
    Presenter() = std::move(presenter);
}

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void ShowErrorBox(const QString& message) {
    Present(MessageKind::Error, ErrorBoxText(message));
}

void ShowMessage(const QString& text) {
    Present(MessageKind::Plain, text);
}

void ShowErrorBoxLater(const QString& message) {
    QMetaObject::invokeMethod(
        qApp, [message] { ShowErrorBox(message); }, Qt::QueuedConnection);
}

} // namespace horavel::ui
