// Every box the paths of a change show (a change cut, its check read, its
// record put back at a connect or before a request, or waiting behind a newer
// one, the record's folder, the files whose frames are refused), composed as
// the program composes them, in English and in Italian, shown as the program
// shows a box (a message box over the main window at 1024x640): each must
// stand whole on the screen, its text not cut. With MONDARO_FOTO_BOX set to
// a folder, each is also saved there as a picture (run under a screen of
// 1024x640, e.g. Xvfb, to look).
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "core/ModMainDizionario.h"
#include "engine/MDIFrmCambioRichiesta.h"
#include "engine/MDIFrmRichieste.h"
#include "engine/ModMainCollegamento.h"
#include "engine/ModMainRegistroCambio.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckCambioInTrame.h"
#include "link/ModBlckTramaDelCambio.h"
#include "link/ModMainStatoLinea.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"
#include "shell/MDIFrm.h"
#include "support/Lentezza.h"
#include "support/SupportoTest.h"
#include "e2e/AvvioE2e.h"

namespace BoxDelCambioProva {

using AvvioE2e::AttendiFinche;
using ModBlck::EsitoCambio;
using ModBlck::EsitoPasso;
using ModBlck::GenereParte;

std::string T(int16_t v) {
    return ModMain::TestoVoce(v);
}
// Entries said one after another, as `MostraVoci` says them, after `testa` and before `coda`.
std::string Voci(const std::vector<int16_t>& voci, const std::string& testa = {}, const std::string& coda = {}) {
    std::string t;
    for (const int16_t v : voci) t += (t.empty() ? "" : " ") + T(v);
    t.insert(0, testa);
    if (!coda.empty()) t += "\r\n\r\n" + coda;
    return t;
}
// The head of a restore's box: what cut the change, then its name.
std::string Testa(int16_t testa, int32_t codice) {
    return T(testa) + "\r\n" + T(ModMain::VoceNomeCambio(codice)) + "\r\n\r\n";
}
// A frame as a box shows it (`TramaNelBox`), in the language's charset as the other texts here.
std::string Trama(const std::string& hex) {
    return Piattaforma::TestoACharset(ModMain::TramaNelBox(QString::fromLatin1(hex.c_str())), ModMain::CharsetCorrente());
}
// An entry and its details, as `MostraVoceEDettagli` shows them.
std::string Dettagli(int16_t v, const std::string& dettagli) {
    return T(v) + "\r\n" + dettagli;
}

// Every box, as the paths compose it.
std::vector<std::string> Testi(const std::string& cartella) {
    std::vector<std::string> t;
    // A change cut while the program runs.
    const EsitoPasso cause[] = {EsitoPasso::Di(ModPipe::EsitoTransazione::RifiutataDallaCentralina),
                                EsitoPasso::Di(ModPipe::EsitoTransazione::Scaduta),
                                EsitoPasso::Di(ModPipe::EsitoTransazione::RifiutataNonInviata),
                                EsitoPasso::Di(ModPipe::EsitoTransazione::RifiutataFuoriOrigine)};
    for (const int32_t codice :
         {REQ_WRITE_MAP_AXES, REQ_WRITE_MAP0_RESET_ACQ, REQ_WRITE_SWITCH_TEMP, REQ_LOAD_RESULT_TABLE, REQ_START_OBD})
        for (const EsitoCambio esito : {EsitoCambio::Ripristinato, EsitoCambio::RipristinatoTranneAzzerate,
                                        EsitoCambio::Misto, EsitoCambio::NonRiletto})
            for (const EsitoPasso& causa : cause)
                for (const bool tenuto : {false, true})
                    t.push_back(Voci(
                        MDIFrm::VociCambioInterrotto(codice, esito, causa, true, tenuto, codice == REQ_START_OBD)));
    t.push_back(T(1077) + "\r\n" + cartella + "\r\n\r\n" + T(1052));
    // Its commit could not be entered: undone at once.
    for (const int16_t voce : {1050, 1052, 1048}) t.push_back(T(1116) + "\r\n" + cartella + "\r\n\r\n" + T(voce));
    // Its record kept, the window closed while its box stands: the box then
    // says the next start puts the change back.
    // The same under the box of a request not made after a restore.
    for (const int16_t perche : {1066, 1067, 1069, 1070}) {
        t.push_back(Voci({perche, 1056}));
        t.push_back(Voci({perche, 1056, 1090}));
    }
    // Its undo left parts holding other values than the change wrote: named
    // as a restore names them, the record kept or not, the rest put back or not.
    const std::vector<ModBlck::TramaDelCambio> lasciate = {
        {GenereParte::PezzoMappa, 0, 0, {}}, {GenereParte::PezzoMappa, 0, 4, {}}, {GenereParte::Soglie, 0, 0, {}},
        {GenereParte::MezzoVettore, 1, 1, {}}, {GenereParte::Blocco, 12, 0, {}}};
    for (const EsitoPasso& causa : cause)
        for (const bool tenuto : {false, true})
            for (const bool riscritto : {false, true}) {
                ModBlck::RipristinoDaRegistro r;
                r.esito = EsitoCambio::Ripristinato;
                r.estranee = true;
                r.riscritto = riscritto;
                r.cambiateDopo = lasciate;
                std::vector<int16_t> voci;
                if (const auto perche = MDIFrm::VoceCausa(causa)) voci.push_back(*perche);
                std::vector<int16_t> resto =
                    tenuto ? MDIFrm::VociCambioInterrotto(REQ_WRITE_MAP0, EsitoCambio::Misto, EsitoPasso::NonRiuscito,
                                                          false, true)
                           : MDIFrm::VociAnnullamento(REQ_WRITE_MAP0, r, false);
                if (tenuto) resto.insert(resto.begin(), 1075);
                voci.insert(voci.end(), resto.begin(), resto.end());
                t.push_back(Voci(voci, {}, ModMain::ElencoCambiateDopo(r.cambiateDopo)));
            }
    // Its check read, the parts the ECU keeps otherwise, a lone frame.
    for (const int16_t perche : {1071, 1072, 1073, 1093}) t.push_back(Voci({perche, 1065}));
    const std::string nonTenute = T(1095) + "\r\n" + T(882) + "\r\n" + T(885) + "\r\n" + T(1010) + " 9\r\n" + T(1012);
    t.push_back(nonTenute);
    t.push_back(Voci({1093, 1065}, nonTenute + "\r\n\r\n"));
    for (const int16_t perche : {1066, 1067, 1069, 1070}) {
        t.push_back(Voci({perche, 1096}));
        t.push_back(Voci({perche, 1097}));
    }
    t.push_back(Voci({1067, 1094}));
    // A record put back at a connect, or before a request.
    ModBlck::RipristinoDaRegistro r;
    const std::vector<ModBlck::TramaDelCambio> cinque = {
        {GenereParte::PezzoMappa, 0, 0, {}},      {GenereParte::PezzoMappa, 0, 1, {}},
        {GenereParte::PezzoMappa, 0, 2, {}},      {GenereParte::PezzoMappa, 0, 3, {}},
        {GenereParte::PezzoMappa, 0, 4, {}},      {GenereParte::Soglie, 0, 0, {}},
        {GenereParte::MezzoVettore, 1, 1, {}},    {GenereParte::Blocco, 9, 0, {}},
        {GenereParte::TabellaRisultato, 0, 0, {}}};
    for (const int16_t testa : {1054, 1085})
        for (const int32_t codice :
             {REQ_WRITE_MAP0_RESET_ACQ, REQ_WRITE_MAP_AXES, REQ_LOAD_RESULT_TABLE, REQ_START_OBD})
            for (const EsitoCambio esito :
                 {EsitoCambio::TrovatoIntero, EsitoCambio::Ripristinato, EsitoCambio::Misto, EsitoCambio::NonRiletto})
                for (const bool estranee : {false, true})
                    for (const bool daRitentare : {false, true})
                        for (const bool richiesta : {false, true}) {
                            // A last step that may have been done, where nothing else was.
                            r.forse = richiesta && !daRitentare;
                            r.esito = esito;
                            r.estranee = estranee;
                            r.daRitentare = daRitentare;
                            r.riscritto = true;
                            r.nienteEntrato = esito == EsitoCambio::Ripristinato && !estranee;
                            r.cambiateDopo = estranee ? cinque : std::vector<ModBlck::TramaDelCambio>{};
                            std::vector<int16_t> voci =
                                MDIFrm::VociRipristinoDaRegistro(codice, r, true, codice == REQ_START_OBD, richiesta);
                            if (richiesta) voci.push_back(1090);
                            t.push_back(Voci(voci, Testa(testa, codice), ModMain::ElencoCambiateDopo(r.cambiateDopo)));
                        }
    // Found whole, parts the ECU kept otherwise named, and parts changed since.
    for (const int32_t codice : {REQ_WRITE_SWITCH_TEMP, REQ_WRITE_MAP0_RESET_ACQ})
        t.push_back(Voci({1074}, Testa(1054, codice), nonTenute + "\r\n\r\n" + ModMain::ElencoCambiateDopo(cinque)));
    // Nothing of the change found to put back, parts whose bytes later writes
    // took holding what those left: alone, with parts changed since, and
    // after a last step that may have been done.
    const std::string presi = ModMain::ElencoCambiateDopo(cinque, ModMain::VoceScrittiDopo);
    t.push_back(Testa(1085, REQ_WRITE_MAP0_RESET_ACQ) + presi);
    t.push_back(Voci({1075}, Testa(1054, REQ_WRITE_MAP_AXES), presi + "\r\n\r\n" + ModMain::ElencoCambiateDopo(cinque)));
    t.push_back(Voci({1099}, Testa(1054, REQ_START_OBD), presi));
    // The rows whose parts the ECU keeps a value of its own in: run whole,
    // found whole at a start, and cut before a part's check read agreed.
    const std::string obdTenuto = T(1095) + "\r\n" + T(1010) + " 12";
    t.push_back(obdTenuto);
    t.push_back(Voci({1074}, Testa(1054, REQ_START_OBD), obdTenuto));
    t.push_back(Voci({1074}, Testa(1054, REQ_WRITE_MAP2), T(1095) + "\r\n" + T(884)));
    for (const auto& [codice, parte] :
         {std::pair{REQ_START_OBD, ModBlck::TramaDelCambio{GenereParte::Blocco, 12, 0, {}}},
          std::pair{REQ_WRITE_MAP2, ModBlck::TramaDelCambio{GenereParte::PezzoMappa, 2, 4, {}}}})
        t.push_back(Voci({1075, 1079}, Testa(1054, codice), ModMain::ElencoCambiateDopo({parte})));
    // A record waiting behind a newer one of the same bytes.
    for (const int16_t testa : {1054, 1085})
        for (const int32_t codice : {REQ_WRITE_MAP0_RESET_ACQ, REQ_WRITE_MAP_AXES, REQ_START_OBD})
            t.push_back(Voci({1109}, Testa(testa, codice)));
    t.push_back(Dettagli(1055, cartella + "/Cambio_4201143000120411001400E80703000100040000009D.txt.illeggibile"));
    t.push_back(T(1081));
    // The record's folder.
    t.push_back(Dettagli(990, cartella));
    t.push_back(Dettagli(1124, cartella));
    t.push_back(Dettagli(1091, cartella));
    t.push_back(Dettagli(1134, cartella));
    // A firmware update's record that could not be removed: after the live
    // update, and after its finish at a connect, whose box names the file loaded.
    const std::string registroAggiornamento =
        cartella + "/../bin/up_4201143000120411001400E80703000100040000009D.txt";
    t.push_back(Dettagli(1133, registroAggiornamento));
    t.push_back(Dettagli(948, cartella + "/../bin/up_4201143000120411001400E80703000100040000009D.xsi\r\n" + T(1133) +
                                  "\r\n" + registroAggiornamento));
    // Files whose frames are refused.
    const std::string unite = "4102030F4F4102031453" + std::string("4102030F4F");
    t.push_back(Dettagli(1100, cartella + "/../bin/SetCom.ini\r\n" + T(1101) + " 4: " + Trama(unite)));
    t.push_back(Dettagli(1103, cartella + "/../bin/SetCom.ini\r\n" + T(1101) + " 2: " + Trama("4102030E4E")));
    t.push_back(Dettagli(1102, Trama(unite + unite + unite)));
    // Longer ones: a block's read with a table's worth of bytes after it (a
    // line of the file pasted twice), a text pasted in the typed frame's field,
    // the longest a box shows whole and one past it.
    std::string lunga = "4102030F4F";
    while (lunga.size() < 260) lunga += "4102030F4F";
    t.push_back(Dettagli(1100, cartella + "/../bin/SetCom.ini\r\n" + T(1101) + " 4: " + Trama(lunga)));
    t.push_back(Dettagli(1102, Trama(lunga)));
    for (const size_t n : {size_t(ModMain::CaratteriTramaNelBox), size_t(20000)}) {
        std::string incollata;
        while (incollata.size() < n) incollata += "4102030F4F";
        incollata.resize(n);
        t.push_back(Dettagli(1100, cartella + "/../bin/SetCom.ini\r\n" + T(1101) + " 4: " + Trama(incollata)));
        t.push_back(Dettagli(1102, Trama(incollata)));
    }
    return t;
}

class BoxDelCambio : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override { AvvioE2e::Chiudi(); }
};

TEST_P(BoxDelCambio, OgniBoxStaInteroSulloSchermo) {
    SupportoTest::CartellaBase base;
    base.Scrivi("lng/diz.con", std::to_string(GetParam()) + "\r\n");
    base.Scrivi("bin/VirUzo.ini", "Modo=simulata\r\nComSimulata=0\r\n");
    MDIFrm::MDIForm* f = AvvioE2e::Avvia(base);
    ASSERT_NE(f, nullptr);
    f->resize(1024, 640);
    f->move(0, 0);
    f->show();
    ASSERT_TRUE(AttendiFinche([f] { return f->isVisible(); }, Lentezza::LimiteMs()));
    // The connect at the start ended, so that the window closes on an idle
    // link: one closed while a reply is awaited leaves that wait behind.
    ASSERT_TRUE(AttendiFinche(
        [] {
            return MDIFrm::Timer1Attivo == 0 && ModMain::RichiestaPendente == 0 &&
                   (ModMain::StatoConnessione == STATO_CONNESSO || ModMain::StatoConnessione == STATO_OFFLINE);
        },
        Lentezza::LimiteMs()));
    const char* foto = std::getenv("MONDARO_FOTO_BOX");
    // The screen the main window stands on at 1024x640.
    const QRect schermo(0, 0, 1024, 640);
    // Texts the program would not cut: the same font, within the screen.
    const std::vector<std::string> testi = Testi(base.File("Tune"));
    ASSERT_GT(testi.size(), 100u);
    int n = 0;
    for (const std::string& testo : testi) {
        SCOPED_TRACE(testo);
        ASSERT_FALSE(testo.empty());
        QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Box"),
                        Piattaforma::TestoDaCharset(testo, ModMain::CharsetCorrente()), QMessageBox::Ok, f);
        box.show();
        ASSERT_TRUE(AttendiFinche([&box] { return box.isVisible(); }, Lentezza::LimiteMs()));
        QApplication::processEvents();
        const QRect g = box.frameGeometry();
        EXPECT_TRUE(schermo.contains(g)) << "the box stands out of the screen: " << g.x() << "," << g.y() << " "
                                         << g.width() << "x" << g.height() << " on " << schermo.width() << "x"
                                         << schermo.height();
        for (QLabel* l : box.findChildren<QLabel*>())
            if (!l->text().isEmpty() && l->isVisible()) {
                EXPECT_GE(l->height(), l->heightForWidth(l->width())) << "the text is cut below";
                // A word longer than the label (a frame's hex, a path) goes past its edge.
                EXPECT_LE(l->minimumSizeHint().width(), l->width()) << "the text is cut at the side";
            }
        if (foto)
            box.grab().save(QString::fromUtf8(foto) +
                            QStringLiteral("/box_%1_%2.png").arg(GetParam()).arg(n, 3, 10, QChar('0')));
        ++n;
        box.close();
    }
    f->close();
    EXPECT_TRUE(AttendiFinche([f] { return !f->isVisible(); }, Lentezza::LimiteMs()));
}

INSTANTIATE_TEST_SUITE_P(Lingue, BoxDelCambio, ::testing::Values(0, 1), [](const ::testing::TestParamInfo<int>& i) {
    return std::string(i.param == 0 ? "Inglese" : "Italiano");
});

} // namespace BoxDelCambioProva
