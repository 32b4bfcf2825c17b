#pragma once
// Pictures of the boxes a case shows, each over the main window as it stands
// while the box is shown (the page under it): with MONDARO_FOTO_BOX set to a
// folder, each box is shown there as the program shows it (a message box over
// the main window) and the two drawn together are saved as
// `<nome>_<language>_<n>.png` (the language `MONDARO_FOTO_LINGUA` names, 0
// unless set), the page alone as it stands under the box (the box hides its
// middle) as `<nome>_<language>_<n>_pagina.png`. `MONDARO_FOTO_DIMENSIONE`
// (e.g. 1400x900) sizes the window so once the case starts taking them
// (1024x640 unless set), and its value follows the language in the names.
// Run under a screen as large (Xvfb) to look; without the variable nothing
// is done.
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Dialoghi.h"
#include "support/SupportoTest.h"

namespace FotoDelBox {

// The language the program in `base` starts in for the pictures
// (`MONDARO_FOTO_LINGUA`; the fixture's own unless set): written after the
// fixture's set-up writes its own, before the program starts.
inline void Lingua(SupportoTest::CartellaBase& base) {
    if (const char* l = std::getenv("MONDARO_FOTO_LINGUA")) base.Scrivi("lng/diz.con", std::string(l) + "\r\n");
}

// Each box shown from now on pictured over `finestra`, after `poi` (the
// case's own hook, run first) has run.
inline void Fotografa(QWidget* finestra, const std::string& nome, std::function<void()> poi = {}) {
    const char* cartella = std::getenv("MONDARO_FOTO_BOX");
    if (!cartella) {
        Piattaforma::Copione::ImpostaFinestraAperta(std::move(poi));
        return;
    }
    const char* lingua = std::getenv("MONDARO_FOTO_LINGUA");
    std::string radice = std::string(cartella) + "/" + nome + "_" + (lingua ? lingua : "0") + "_";
    int larghezza = 0, altezza = 0;
    if (const char* d = std::getenv("MONDARO_FOTO_DIMENSIONE");
        d && std::sscanf(d, "%dx%d", &larghezza, &altezza) == 2 && finestra) {
        finestra->resize(larghezza, altezza);
        QApplication::processEvents();
        radice += std::string(d) + "_";
    }
    // The count is shared: the hook is copied each time a box opens.
    Piattaforma::Copione::ImpostaFinestraAperta([finestra, radice, poi, n = std::make_shared<int>(0)] {
        if (poi) poi();
        const std::vector<Piattaforma::Copione::Evento> m = Piattaforma::Copione::Messaggi();
        if (m.empty() || !finestra) return;
        QMessageBox box(QMessageBox::NoIcon, finestra->windowTitle(), m.back().testo, QMessageBox::Ok, finestra);
        box.show();
        QApplication::processEvents();
        QPixmap foto = finestra->grab();
        foto.save(QString::fromStdString(radice + std::to_string(*n) + "_pagina.png"));
        {
            QPainter p(&foto);
            p.drawPixmap(box.geometry().topLeft() - finestra->geometry().topLeft(), box.grab());
        }
        foto.save(QString::fromStdString(radice + std::to_string((*n)++) + ".png"));
        box.close();
    });
}

} // namespace FotoDelBox
