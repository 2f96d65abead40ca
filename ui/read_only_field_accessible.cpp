// SPDX-FileCopyrightText: 2026 Horavel maintainers
// SPDX-License-Identifier: MIT
#include "read_only_field_accessible.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <algorithm>

namespace horavel::ui {

// Describes a line edit to assistive technology by asking the widget afresh at each call, so no
// copy of its text or selection is kept here to go stale. Clients obtain the text methods through
// interface_cast, and what is not overridden comes from QAccessibleWidget. Offsets count QChars
// from 0 with the end excluded, and the one selection a line edit can hold has index 0.
ReadOnlyFieldAccessible::ReadOnlyFieldAccessible(QLineEdit* field)
    : QAccessibleWidget(field, QAccessible::EditableText) {}

QLineEdit* ReadOnlyFieldAccessible::field() const {
    // The cast holds because the constructor accepts nothing but a QLineEdit.
    return static_cast<QLineEdit*>(widget());
}

QString ReadOnlyFieldAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value)
        return field()->text();
    return QAccessibleWidget::text(kind);
}

QAccessible::State ReadOnlyFieldAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // Read at each query, so a later change of the field's read-only flag shows up here; editable
    // is its exact opposite.
    state.readOnly = field()->isReadOnly();
    state.editable = !state.readOnly;
    state.selectableText = true;
    return state;
}

// The class has two bases, so the pointer must be converted to the text interface's part before it
// becomes void*; the caller casts it straight back to that type.
void* ReadOnlyFieldAccessible::interface_cast(QAccessible::InterfaceType kind) {
    // No EditableTextInterface: assistive technology does not type here either.
    if (kind == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(kind);
}

void ReadOnlyFieldAccessible::selection(int selectionIndex, int* startOffset,
                                        int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && field()->hasSelectedText()) {
        *startOffset = field()->selectionStart();
        *endOffset = field()->selectionEnd();
    }
}

int ReadOnlyFieldAccessible::selectionCount() const {
    return field()->hasSelectedText() ? 1 : 0;
}

// A line edit holds one selection, so adding another replaces the first.
void ReadOnlyFieldAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void ReadOnlyFieldAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        field()->deselect();
}

// QLineEdit wants a length rather than an end: offsets 2 and 5 select three characters.
void ReadOnlyFieldAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0)
        field()->setSelection(startOffset, endOffset - startOffset);
}

int ReadOnlyFieldAccessible::cursorPosition() const {
    return field()->cursorPosition();
}

void ReadOnlyFieldAccessible::setCursorPosition(int position) {
    field()->setCursorPosition(position);
}

QString ReadOnlyFieldAccessible::text(int startOffset, int endOffset) const {
    const QString all = field()->text();
    // AT-SPI asks for the end as -1.
    if (endOffset < 0 || endOffset > all.size())
        endOffset = all.size();
    // Clamped after the end is settled, since the end is its upper limit. For "12:30", start 3 and
    // end -1 give "30"; a start beyond the end gives an empty string.
    startOffset = std::clamp(startOffset, 0, endOffset);
    return all.mid(startOffset, endOffset - startOffset);
}

int ReadOnlyFieldAccessible::characterCount() const {
    return field()->text().size();
}

// The field's text is short and never scrolls: it stands in the text area
// as the field's alignment places it, after the line's own margin.
QRect ReadOnlyFieldAccessible::characterRect(int offset) const {
    const QString all = field()->text();
    // The caret position after the last character has no rectangle either, as there is no
    // character to measure there.
    if (offset < 0 || offset >= all.size())
        return {};
    constexpr int kLineMargin = 2;
    const QFontMetrics metrics(field()->font());
    const QRect area = field()->contentsRect().marginsRemoved(field()->textMargins());
    const int width = metrics.horizontalAdvance(all);
    int left = area.left() + kLineMargin;
    // Resolves the alignment for the layout direction: in a right-to-left field, plain left
    // alignment comes out as right.
    const Qt::Alignment across =
        QStyle::visualAlignment(field()->layoutDirection(), field()->alignment()) &
        Qt::AlignHorizontal_Mask;
    // For 40 pixels of text in an area from 0 to 99, left becomes 57 when right-aligned and 30
    // when centred, and stays 2 otherwise.
    if (across & Qt::AlignRight)
        left = area.right() - kLineMargin - width;
    else if (across & Qt::AlignHCenter)
        left = area.left() + (area.width() - width) / 2;
    const QRect box(left + metrics.horizontalAdvance(all.left(offset)),
                    area.top() + (area.height() - metrics.height()) / 2,
                    metrics.horizontalAdvance(all.at(offset)), metrics.height());
    // The box was worked out in the field's own coordinates, while accessibility clients expect
    // screen ones.
    return box.translated(field()->mapToGlobal(QPoint(0, 0)));
}

int ReadOnlyFieldAccessible::offsetAtPoint(const QPoint& point) const {
    return field()->cursorPositionAt(field()->mapFromGlobal(point));
}

void ReadOnlyFieldAccessible::scrollToSubstring(int startIndex, int endIndex) {
    // The start is set last so that the caret ends up there; the field keeps its caret in view.
    field()->setCursorPosition(endIndex);
    field()->setCursorPosition(startIndex);
}

QString ReadOnlyFieldAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    // Plain text: no attributes anywhere.
    *startOffset = *endOffset = offset;
    return {};
}

} // namespace horavel::ui
