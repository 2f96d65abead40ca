// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// The boxes the programs show, as the tests see them: recorded instead of
// opened, or a real box read while it is up.
#pragma once

#include "message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace horavel::test {

struct ShownBox {
    ui::MessageKind kind;
    QString title;
    QString text;
};

// Takes the place of the real boxes for its lifetime and records them.
class BoxRecorder {
public:
    BoxRecorder() {
        ui::SetMessagePresenter(
            [this](ui::MessageKind kind, const QString& title, const QString& text) {
                boxes.append({kind, title, text});
            });
    }
    ~BoxRecorder() { ui::SetMessagePresenter({}); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    // The boxes' texts, in the order they were shown.
    QStringList texts() const {
        QStringList shown;
        for (const ShownBox& box : boxes)
            shown << box.text;
        return shown;
    }

    QList<ShownBox> boxes;
};

// What a real box shows, read from inside its event loop before closing it.
struct OpenBox {
    bool found = false;
    QString title;
    QString label;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
};

// Runs show (which opens a real box) and reads the box once it is up.
inline OpenBox ReadBoxOpenedBy(const std::function<void()>& show) {
    OpenBox seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen.found = true;
        seen.title = box->windowTitle();
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            seen.label = label->text();
            seen.format = label->textFormat();
        }
        for (QAbstractButton* button : box->buttons())
            seen.buttons << button->text();
        box->done(QMessageBox::Ok);
    });
    poll.start(20);
    show();
    return seen;
}

} // namespace horavel::test
