#pragma once
// How well a check box's tick reads: the box drawn as it draws itself (its
// style, palette and style sheets) unticked and ticked; the pixels the tick
// changes, against what they showed unticked, as the largest difference of
// grey level (0 to 255). A tick drawn in the colour of its ground gives
// nearly 0; a dark tick on a light ground, over 200.
#include <QtCore/QSignalBlocker>
#include <QtGui/QImage>
#include <QtWidgets/QCheckBox>

#include <algorithm>
#include <cstdlib>

namespace SupportoTest {

inline int ContrastoSpunta(QCheckBox* casella) {
    const bool prima = casella->isChecked();
    const QSignalBlocker muto(casella);
    auto disegno = [casella](bool spuntata) {
        casella->setChecked(spuntata);
        return casella->grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage vuota = disegno(false), spuntata = disegno(true);
    casella->setChecked(prima);
    int massimo = 0;
    for (int y = 0; y < std::min(vuota.height(), spuntata.height()); ++y)
        for (int x = 0; x < std::min(vuota.width(), spuntata.width()); ++x)
            massimo = std::max(massimo, std::abs(qGray(vuota.pixel(x, y)) - qGray(spuntata.pixel(x, y))));
    return massimo;
}

} // namespace SupportoTest
