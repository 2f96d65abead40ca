// What the screen window's test suites share: reading the six digits and
// recording the boxes instead of opening them.
#pragma once

#include "Unit1.h"
#include "message_box.h"

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QTest>
#include <vector>

namespace screen_test {

// The digits as they read on the screen, left to right.
inline QString Digits(const TForm1& form) {
    return form.Label6->text() + form.Label5->text() + form.Label4->text() + form.Label3->text() +
           form.Label2->text() + form.Label1->text();
}

struct ShownBox {
    horavel::ui::MessageKind kind;
    QString title;
    QString text;
};

// Installs itself as the message presenter for its lifetime.
class BoxRecorder {
public:
    BoxRecorder() {
        horavel::ui::SetMessagePresenter(
            [this](horavel::ui::MessageKind kind, const QString& title, const QString& text) {
                boxes.push_back({kind, title, text});
            });
    }
    ~BoxRecorder() { horavel::ui::SetMessagePresenter({}); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    std::vector<ShownBox> boxes;
};

// Shows the window and makes it the active one, as the user would find it.
inline bool ShowActive(TForm1& form) {
    form.show();
    form.activateWindow();
    return QTest::qWaitFor([&] { return form.isActiveWindow(); }, 5000);
}

} // namespace screen_test
