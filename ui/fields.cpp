// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "fields.h"

#include "fonts.h"
#include "spin_button.h"

#include <QLineEdit>

namespace horavel::ui {

std::string Text(const QLineEdit* field) {
    return field->text().toStdString();
}

QLineEdit* CreateSettingField(QWidget* parent, const QRect& geometry, const QString& text,
                              int pixelHeight) {
    auto* field = new QLineEdit(text, parent);
    field->setGeometry(geometry);
    field->setFixedSize(geometry.size());
    field->setFrame(false);
    field->setTextMargins(0, 0, 0, 0);
    field->setContentsMargins(0, 0, 0, 0);
    field->setFont(PlainFont(pixelHeight));
    QPalette colours = field->palette();
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::Base, Qt::white);
    field->setPalette(colours);
    return field;
}

SpinButton* CreateSpinFor(QLineEdit* field, const QRect& geometry, int maximum, int position) {
    // The field must already have its parent: the spin button becomes its sibling, so both
    // geometries share one coordinate system.
    auto* spin = new SpinButton(field->parentWidget());
    spin->setGeometry(geometry);
    spin->setRange(0, maximum);
    spin->setPosition(position);
    spin->setAssociate(field);
    return spin;
}

void NameTimeFields(const std::array<QLineEdit*, 3>& hoursMinutesSeconds,
                    const std::array<SpinButton*, 3>& spins) {
    static const char* const units[] = {"小时", "分钟", "秒"};
    for (std::size_t i = 0; i < 3; ++i) {
        // The index pairs a field with its own spin button, so both arrays must run hours,
        // minutes, seconds: i = 1 names them "分钟" and "调整分钟".
        hoursMinutesSeconds[i]->setAccessibleName(QString::fromUtf8(units[i]));
        spins[i]->setAccessibleName(QStringLiteral("调整") + QString::fromUtf8(units[i]));
    }
}

} // namespace horavel::ui
