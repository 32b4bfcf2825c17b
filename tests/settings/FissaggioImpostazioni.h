/*
 * Puts global state into a known shape before each test and puts it back after. SetUp copies the
 * globals into private members first, then overwrites them, so the copies hold what was there
 * before. A test then changes blocks through Imposta, runs the code it checks, and reads the
 * outcome through Messaggi, Bip and ListaVuota, with Voce giving the expected dictionary text. A
 * derived fixture that overrides SetUp or TearDown has to call these ones too.
 */
#pragma once
// Fixture for the settings pages without an ECU: blocks sized as SetCom.ini
// gives them (every value 0), the dictionary and ConfigScale.ini of the
// shipped base folder, scripted dialogs; the shared state the pages read and
// write saved and restored around each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "core/ModMainCaricatori.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainLivelli.h"
#include "engine/ModBlckSequenza.h"
#include "engine/ModMainRichieste.h"
#include "link/ModBlckModifiche.h"
#include "link/ModMappeDati.h"
#include "platform/Dialoghi.h"
#include "settings/FrmSeqInj.h"
#include "support/DizionarioProva.h"
#include "support/SupportoTest.h"

class FissaggioImpostazioni : public ::testing::Test {
protected:
    void SetUp() override {
        tabella_ = TabellaBlocchi;
        soglie_ = ModMain::MatSoglie;
        soglieMod_ = ModMain::MatSoglieModificata;
        // Same order as Liste(), because TearDown pairs the two by index.
        liste_ = {ModBlck::ModificheBlocco2, ModBlck::ModificheBlocco3, ModBlck::ModificheBlocco15,
                  ModBlck::ModificheBlocco16};
        righe_ = ModMain::RigheConfigScale;
        dizionarioPrima_ = ModMain::Dizionario;
        offset_ = FrmSeqInj::SeqOffsetLingua;
        impossibile_ = FrmSeqInj::STR_IMPOSSIBILE;

        // Number of values in each block, by block index: block 1 has 63, so its valid k run from
        // 0 to 62.
        const size_t valori[] = {6, 63, 12, 54, 64, 8, 16, 116, 116, 116, 16, 71, 88, 32, 45, 89, 29};
        TabellaBlocchi.assign(17, BloccoParametri{});
        for (size_t n = 0; n < 17; ++n) TabellaBlocchi[n].Valori.assign(valori[n], 0);
        ModMain::MatSoglie = {};
        ModMain::MatSoglieModificata = {};
        for (auto* l : Liste()) *l = ModBlck::ListaVuota();
        ModMain::RichiestaPendente.Svuota();
        ModMain::PhaseShifterCorrente = 1;
        ModMain::SceltaSeqInj = 3;
        ModMain::LivelloExp = ModMain::LivelloSup = ModMain::LivelloAut = 0;

        // The language file must exist: without one the dictionary would create
        // it beside the shared dictionary.
        base_.Scrivi("diz.con", "0\r\n");
        dizionario_ = std::make_unique<ClsLingue>();
        SupportoTest::CaricaDizionario(*dizionario_, std::string(MONDARO_DIST) + "/lng/diz.diz", base_.File("diz.con"));
        // Cleared first, so that only lines from this load can be present.
        ModMain::RigheConfigScale.clear();
        ModMain::CaricaFileImpostazioni(std::string(MONDARO_DIST) + "/lng/ConfigScale.ini", ModMain::RigheConfigScale);
        Piattaforma::Copione::Azzera();
    }
    void TearDown() override {
        TabellaBlocchi = tabella_;
        ModMain::MatSoglie = soglie_;
        ModMain::MatSoglieModificata = soglieMod_;
        // The pointers lead to the globals themselves, so assigning through them restores the
        // lists in place.
        auto l = Liste();
        for (size_t i = 0; i < l.size(); ++i) *l[i] = liste_[i];
        ModMain::RigheConfigScale = righe_;
        // The earlier pointer goes back while dizionario_ is still alive; that object is destroyed
        // only with the fixture, after TearDown.
        ModMain::Dizionario = dizionarioPrima_;
        ModMain::RichiestaPendente.Svuota();
        // These have no saved copy: the next test finds the same fixed values that SetUp gives,
        // whatever they were before.
        ModMain::PhaseShifterCorrente = 1;
        ModMain::SceltaSeqInj = 3;
        ModMain::LivelloExp = ModMain::LivelloSup = ModMain::LivelloAut = 0;
        FrmSeqInj::SeqOffsetLingua = offset_;
        FrmSeqInj::STR_IMPOSSIBILE = impossibile_;
        Piattaforma::Copione::Azzera();
    }
    static std::vector<ListaModifiche*> Liste() {
        return {&ModBlck::ModificheBlocco2, &ModBlck::ModificheBlocco3, &ModBlck::ModificheBlocco15,
                &ModBlck::ModificheBlocco16};
    }
    // at() throws std::out_of_range for a k past the block's size; blocco itself is not checked
    // and must be 0 to 16.
    static void Imposta(size_t blocco, size_t k, int32_t v) { TabellaBlocchi[blocco].Valori.at(k) = v; }
    // Texts of the message boxes shown so far.
    static std::vector<std::string> Messaggi() {
        std::vector<std::string> r;
        for (const auto& e : Piattaforma::Copione::Messaggi()) r.push_back(e.testo.toStdString());
        return r;
    }
    static int Bip() {
        int n = 0;
        // Each comparison adds 1 or 0, so sounds of another pitch or length are not counted.
        for (const auto& e : Piattaforma::Copione::Eventi())
            n += e.tipo == Piattaforma::Copione::Tipo::Suono && e.frequenzaHz == 600 && e.durataMs == 100;
        return n;
    }
    // Empty means a single entry with index -1; a list of size zero gives false.
    static bool ListaVuota(const ListaModifiche& l) { return l.size() == 1 && l[0].IndiceValore == -1; }
    // Entry k after the section marker, English.
    static std::string Voce(const std::string& marcatore, int k) {
        // Needs the dictionary in place, so call it only after SetUp. The first match wins: with
        // the marker at 40, k = 2 gives entry 42. A marker not found gives an empty string.
        const ClsLingue* d = ModMain::Dizionario;
        for (int16_t n = 0; n <= d->UboundVoci(); ++n)
            if (d->VoceDizionario(0, n) == marcatore) return d->VoceDizionario(0, static_cast<int16_t>(n + k));
        return {};
    }

private:
    // Declared before dizionario_, so destroyed after it.
    SupportoTest::CartellaBase base_{false};
    std::vector<BloccoParametri> tabella_;
    TabellaSoglie soglie_{}, soglieMod_{};
    std::vector<ListaModifiche> liste_;
    std::vector<std::string> righe_;
    ClsLingue* dizionarioPrima_ = nullptr;
    std::unique_ptr<ClsLingue> dizionario_;
    int32_t offset_ = 0;
    std::string impossibile_;
};
