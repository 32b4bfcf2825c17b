#include <filesystem>
#include <set>
#include <system_error>

#include "calibration/MDIFrmTaratura.h"
#include "calibration/ModTaratura.h"
#include "core/Applicazione.h"
#include "core/ModBlckFile.h"
#include "core/ModGlobFunct.h"
#include "core/ModMainDizionario.h"
#include "core/ModMainPercorsi.h"
#include "core/ModRetta.h"
#include "engine/ModMainCollegamento.h"
#include "link/ModBlckTransazioni.h"
#include "link/ModBlckVettori.h"
#include "link/ModMainStatoLinea.h"
#include "link/ModMappeDati.h"
#include "link/ModPipe.h"
#include "platform/Charset.h"
#include "platform/Dialoghi.h"

namespace ModTaratura {

namespace {

std::string RegistroHex(const std::string& byte) { return ModGlobFunct::ConvertiTestoInHex(byte); }

template <typename Contenitore> std::string RegistroHexDi(const Contenitore& c) {
    return RegistroHex(std::string(c.begin(), c.end()));
}

// Bytes from a record's hex text of exactly `n` bytes (any length when 0).
std::optional<std::string> RegistroByte(const std::map<std::string, std::string>& valori, const std::string& chiave, size_t n) {
    const auto it = valori.find(chiave);
    if (it == valori.end()) return std::nullopt;
    auto b = ModMain::ByteDaHex(it->second);
    if (!b || b->empty() || (n != 0 && b->size() != n)) return std::nullopt;
    return b;
}

// The record of the ECU `identita` names: one file per ECU, so that copies
// waiting for their own ECU are never replaced by another ECU's run.
std::string PercorsoRegistro(const ModMain::IdentitaEcu& identita) {
    return ModMain::PercorsoRegistro(ModMain::PercorsoRipristinoTaratura, identita);
}

} // namespace

bool CopiePresenti() {
    return CopiaPresente(CopiaBlocco2Taratura) && CopiaPresente(CopiaBlocco3Taratura) &&
           CopiaPresente(CopiaBlocco9Taratura);
}

bool ScriviRegistroTaratura() {
    if (!CopiePresenti()) return false;
    ModMain::RigheRegistro righe = {{"B2", RegistroHex(CopiaBlocco2Taratura.UltimaRisposta)},
                                    {"B3", RegistroHex(CopiaBlocco3Taratura.UltimaRisposta)},
                                    {"B9", RegistroHex(CopiaBlocco9Taratura.UltimaRisposta)}};
    if (CopiaPresente(CopiaBlocco15Taratura)) righe.emplace_back("B15", RegistroHex(CopiaBlocco15Taratura.UltimaRisposta));
    if (MappaTarataScritta) {
        std::string mappa;
        for (const auto& riga : CopiaMappaTaratura) mappa.append(riga.begin(), riga.end());
        righe.emplace_back("MAPPA", RegistroHex(mappa));
        righe.emplace_back("SOGLIE", RegistroHexDi(CopiaSoglieTaratura));
        righe.emplace_back("VRPM", RegistroHexDi(CopiaVettoreRpmTaratura));
        righe.emplace_back("VTINJ", RegistroHexDi(CopiaVettoreTinjTaratura));
    }
    if (ChiusuraIniziata) righe.emplace_back("T20", RegistroHex(CopiaTabella20Taratura));
    return ModMain::ScriviRegistro(PercorsoRegistro(IdentitaTaratura), IdentitaTaratura, righe);
}

std::string PercorsoRegistroTaratura() { return PercorsoRegistro(IdentitaTaratura); }

void RimuoviRegistroTaratura() {
    if (!IdentitaTaratura.Parti.empty()) ModBlck::RimuoviFile(PercorsoRegistro(IdentitaTaratura));
}

EsitoRegistro CaricaRegistroTaratura(const ModMain::IdentitaEcu& identita, std::string& percorso) {
    percorso = PercorsoRegistro(identita);
    std::error_code e;
    if (!std::filesystem::is_regular_file(percorso, e)) return EsitoRegistro::Assente;
    const auto registro = ModMain::LeggiFileRegistro(percorso);
    if (!registro || !ModMain::StessaCentralina(registro->Identita, identita)) return EsitoRegistro::Danneggiato;
    const auto& v = registro->Valori;
    // Each copy is the block's record as step 2 read it: this program's
    // layout, the stored reply decoded again.
    auto blocco = [&](const char* chiave, size_t n, BloccoParametri& copia) {
        if (n >= TabellaBlocchi.size()) return false;
        const auto risposta = RegistroByte(v, chiave, 0);
        if (!risposta) return false;
        BloccoParametri b = TabellaBlocchi[n];
        b.UltimaRisposta = *risposta;
        ModBlck::DecodificaBlocco(*risposta, b);
        copia = std::move(b);
        return true;
    };
    BloccoParametri b2, b3, b9, b15;
    if (!blocco("B2", 2, b2) || !blocco("B3", 3, b3) || !blocco("B9", 9, b9)) return EsitoRegistro::Danneggiato;
    if (v.count("B15") && !blocco("B15", 15, b15)) return EsitoRegistro::Danneggiato;
    bool mappa = false, chiusura = false;
    PaginaMappa pagina{};
    TabellaSoglie soglie{};
    ModBlck::VettoreGiri rpm{};
    ModBlck::VettoreTempi tinj{};
    std::string tabella20;
    if (v.count("MAPPA")) {
        const auto m = RegistroByte(v, "MAPPA", RighePaginaMappa * ColonnePaginaMappa);
        const auto s = RegistroByte(v, "SOGLIE", soglie.size());
        const auto r = RegistroByte(v, "VRPM", rpm.size());
        const auto t = RegistroByte(v, "VTINJ", tinj.size());
        if (!m || !s || !r || !t) return EsitoRegistro::Danneggiato;
        for (size_t i = 0; i < RighePaginaMappa; ++i)
            std::copy_n(m->begin() + static_cast<std::ptrdiff_t>(i * ColonnePaginaMappa), ColonnePaginaMappa, pagina[i].begin());
        std::copy(s->begin(), s->end(), soglie.begin());
        std::copy(r->begin(), r->end(), rpm.begin());
        std::copy(t->begin(), t->end(), tinj.begin());
        mappa = true;
    }
    if (v.count("T20")) {
        const auto t = RegistroByte(v, "T20", 0);
        if (!t) return EsitoRegistro::Danneggiato;
        tabella20 = *t;
        chiusura = true;
    }
    CopiaBlocco2Taratura = std::move(b2);
    CopiaBlocco3Taratura = std::move(b3);
    CopiaBlocco9Taratura = std::move(b9);
    CopiaBlocco15Taratura = std::move(b15);
    MappaTarataScritta = mappa;
    CopiaMappaTaratura = pagina;
    CopiaSoglieTaratura = soglie;
    CopiaVettoreRpmTaratura = rpm;
    CopiaVettoreTinjTaratura = tinj;
    // The line record lives only in the program: the curve follows the map.
    CopiaRettaTaratura = ModRetta::RettaCorrezione;
    ChiusuraIniziata = chiusura;
    CopiaTabella20Taratura = tabella20;
    IdentitaTaratura = registro->Identita;
    return EsitoRegistro::Letto;
}

bool RegistroInAttesa() {
    std::error_code e;
    return std::filesystem::is_regular_file(PercorsoRegistro(ModMain::IdentitaCorrente(true)), e);
}

void AvvisaRegistriInAttesa(const ModMain::IdentitaEcu& attuale) {
    const auto ecu = attuale.Parti.find("ECU");
    if (ecu == attuale.Parti.end() || ecu->second == "?") return;
    // Named once per program run: they keep waiting, the box need not repeat.
    static std::set<std::string> avvisati;
    const std::filesystem::path base(ModMain::PercorsoRipristinoTaratura);
    const std::string prefisso = base.filename().string() + "_";
    std::string elenco;
    std::error_code e;
    for (const auto& f : std::filesystem::directory_iterator(base.parent_path(), e)) {
        const std::string nome = f.path().filename().string();
        if (nome.rfind(prefisso, 0) != 0 || f.path().extension() != ".txt" || !f.is_regular_file(e)) continue;
        const std::string percorso = f.path().string();
        if (avvisati.count(percorso)) continue;
        // Silent about the others: one too big or damaged is named when its own ECU connects.
        const auto registro = ModMain::LeggiFileRegistro(percorso, false);
        if (!registro) continue;
        const auto parte = registro->Identita.Parti.find("ECU");
        if (parte == registro->Identita.Parti.end() || parte->second != ecu->second) continue;
        avvisati.insert(percorso);
        elenco += "\r\n" + percorso;
    }
    if (!elenco.empty()) MostraTestoTaratura(ModMain::TestoVoce(VoceCopieInAttesa) + elenco, true);
}

void MostraTestoTaratura(const std::string& testo, bool problema) {
    Piattaforma::MostraMessaggio(Piattaforma::TestoDaCharset(testo, ModMain::CharsetCorrente()),
                                 QString::fromLatin1(Applicazione::TitoloApplicazione),
                                 problema ? Piattaforma::IconaMessaggio::Esclamazione
                                          : Piattaforma::IconaMessaggio::Informazione,
                                 Piattaforma::PulsantiMessaggio::Ok);
}

std::string TestoRipristino(const std::vector<int16_t>& nonRipristinati) {
    if (nonRipristinati.empty()) return ModMain::TestoVoce(VoceRipristinoCompleto);
    std::string testo = ModMain::TestoVoce(VoceRipristinoIncompleto);
    for (const int16_t v : nonRipristinati) testo += "\r\n- " + ModMain::TestoVoce(v);
    return testo;
}

} // namespace ModTaratura
