// SPDX-License-Identifier: Apache-2.0
// The dialog a double click on a wall opens: each point of the wall and the length of each segment
// in metres, and its thickness (细, 中, 粗 or a width of its own). A length typed moves the later
// points along their segment's direction, so the rest of the wall keeps its shape; a point typed
// moves that point alone. The window applies what the dialog holds as one step.
#pragma once

#include <QCoreApplication>
#include <QDialog>

#include <optional>

#include "platform/types.h"

class QButtonGroup;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;

// The points with segment (from point segment to the next) made units long along its direction, the
// points after it moved with its end; the points as they were when the segment has no direction.
TPoints WithSegmentLength(TPoints points, int segment, double units);
// Metres typed ("3.6", "3,6") as plan units, rounded to the unit (2 cm); nullopt for what is no length.
std::optional<int> UnitsOfMetresText(const QString& text);

class TWallDialog : public QDialog
{
    Q_DECLARE_TR_FUNCTIONS(TWallDialog)

public:
    // Columns of the table, a row for each point.
    enum { colX, colY, colLength };
    TWallDialog(const TPoints& points, int penWidth, QWidget* parent = nullptr);

    const TPoints& Points() const { return fPoints; }
    int PenWidth() const;
    QTableWidget* Table() const { return fTable; }
    QSpinBox* WidthBox() const { return fWidth; }
    QButtonGroup* WidthButtons() const { return fWidthButtons; }

private:
    void Fill();
    void CellEdited(QTableWidgetItem* item);

    TPoints fPoints;
    QTableWidget* fTable = nullptr;
    QSpinBox* fWidth = nullptr; // in centimetres
    QButtonGroup* fWidthButtons = nullptr;
    bool fFilling = false;
};
