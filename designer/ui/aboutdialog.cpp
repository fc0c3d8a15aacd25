// SPDX-License-Identifier: Apache-2.0
#include "designer/ui/aboutdialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

// Returns a span over a function-local static array, so the span stays valid for the rest of the
// run. Every call sees the same seven entries, and the constructor turns each entry into one table
// row.
std::span<const TUsedLibrary> TAboutDialog::UsedLibraries()
{
    // What the installed programs load or carry; the test libraries are not shipped.
    static const TUsedLibrary kLibraries[] = {
        {"Qt 6", "LGPL-3.0-only", QT_TRANSLATE_NOOP("TAboutDialog", "窗口、绘图、打印和网络")},
        {"Qt PDF", "LGPL-3.0-only", QT_TRANSLATE_NOOP("TAboutDialog", "读取 PDF 底图")},
        {"libjpeg-turbo", "IJG AND BSD-3-Clause AND Zlib",
         QT_TRANSLATE_NOOP("TAboutDialog", "导出 JPEG 图片")},
        {"libsodium", "ISC", QT_TRANSLATE_NOOP("TAboutDialog", "校验更新包的签名")},
        {"Boost.Geometry", "BSL-1.0", QT_TRANSLATE_NOOP("TAboutDialog", "计算房间和面积")},
        {"OpenCV", "Apache-2.0", QT_TRANSLATE_NOOP("TAboutDialog", "识别底图中的墙")},
        {"Tesseract OCR", "Apache-2.0", QT_TRANSLATE_NOOP("TAboutDialog", "识别底图中的文字和数字")},
    };
    return kLibraries;
}

TAboutDialog::TAboutDialog(const QString& about, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("关于 Domiplan"));
    auto* column = new QVBoxLayout(this);
    fHeading = new QLabel(about);
    fHeading->setWordWrap(true);
    column->addWidget(fHeading);
    // The %1 takes kLicense, so the licence named here always matches the class constant. The
    // label is made selectable so the folder path can be copied.
    fLicense = new QLabel(tr("Domiplan 是自由软件，按 Apache 许可证 2.0 版（%1）发布，不提供任何担保。"
                             "许可证全文见 /usr/share/doc/domiplan/copyright。")
                              .arg(QLatin1String(kLicense)));
    fLicense->setWordWrap(true);
    fLicense->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(fLicense);
    column->addWidget(new QLabel(tr("使用的程序库（Qt 以动态链接方式使用，可换成兼容的版本）：")));
    const auto libraries = UsedLibraries();
    // The row count comes from the span's size, so a new entry in kLibraries gets a row with no
    // other change.
    fLibraries = new QTableWidget(static_cast<int>(libraries.size()), 3);
    fLibraries->setHorizontalHeaderLabels({tr("程序库"), tr("许可证"), tr("用途")});
    fLibraries->verticalHeader()->hide();
    fLibraries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fLibraries->setSelectionMode(QAbstractItemView::NoSelection);
    for (int row = 0; row < static_cast<int>(libraries.size()); ++row) {
        const TUsedLibrary& library = libraries[static_cast<size_t>(row)];
        fLibraries->setItem(row, 0, new QTableWidgetItem(QString::fromUtf8(library.Name)));
        fLibraries->setItem(row, 1, new QTableWidgetItem(QString::fromUtf8(library.License)));
        // The tr lookup happens here, under TAboutDialog (the same context the marks name),
        // because the table holds only the untranslated text.
        fLibraries->setItem(row, 2, new QTableWidgetItem(tr(library.Use)));
    }
    // The first two columns are sized to their text before the last one is stretched, so the use
    // column takes whatever width is left.
    fLibraries->resizeColumnsToContents();
    fLibraries->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(fLibraries);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button emits rejected, so wiring it to reject closes the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(560, 420);
}
