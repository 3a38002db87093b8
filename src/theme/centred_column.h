#pragma once

#include <QWidget>

class QVBoxLayout;

// A column of widgets centred on one another and, as a whole, in an area of its parent.
// It is as wide as its widest child, or as the area when that is narrower (wrapping texts
// then wrap), and as tall as its children at that width; a column taller than the area
// stays centred and overflows it equally above and below. Around the children it keeps
// `room` of empty margin so shadows and tags that hang over their widgets are not cut.
class CentredColumn : public QWidget {
    Q_OBJECT
public:
    explicit CentredColumn(int room, QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    void addGap(int height);
    // Sets the column's geometry for the area (in the parent's coordinates).
    void placeIn(const QRect& area);
    // The children's rectangle, without the margin, in the parent's coordinates.
    QRect contentGeometry() const;

private:
    QVBoxLayout* _layout;
    int _room;
};
