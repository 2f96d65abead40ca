// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
// Counts the paint events of the widgets it watches (installed on a widget,
// or on the application for all of them), with the area each one painted.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>
#include <map>

namespace horavel::test {

class PaintCounter : public QObject {
public:
    struct Count {
        long long events = 0;
        long long area = 0;
    };

    static long long Area(const QRegion& region) {
        long long area = 0;
        for (const QRect& r : region)
            area += static_cast<long long>(r.width()) * r.height();
        return area;
    }

    // Every paint event seen, and those of each widget.
    int paints = 0;
    std::map<QWidget*, Count> counts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (watched->isWidgetType()) {
                Count& c = counts[static_cast<QWidget*>(watched)];
                ++c.events;
                c.area += Area(static_cast<QPaintEvent*>(event)->region());
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace horavel::test
