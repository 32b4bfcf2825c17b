/*
 * Builds the list of ports to choose from and keeps the last chosen COM number on disk. The
 * companion's settings are read first, because they supply both COM numbers for devices and the
 * simulated port. The device lister then fills the shared ListaPorte, and the combo box is filled
 * from that list in the same order, so an index means the same in both.
 */
#include "link/ModMainPorte.h"

#include <QtWidgets/QComboBox>
#include <algorithm>
#include <map>

#include "link/DevLister.h"
#include "link/RigheVirUzo.h"
#include "core/Conversioni.h"
#include "core/ModBlckFile.h"
#include "core/ModMainPercorsi.h"
#include "platform/Dialoghi.h"

namespace ModMain {

namespace {

// What the program needs of VirUzo.ini: the simulated port and the devices
// the file numbers itself.
struct PorteCompagno {
    // These defaults stand when the settings cannot be read: simulation counts as on, but COM 0
    // fails the range test in ElencaPorteCom, so no simulated port is listed.
    bool simulata = true;
    int32_t comSimulata = 0;
    std::map<std::string, int32_t> numeri; // device path -> COM number
};

PorteCompagno LeggiPorteCompagno() {
    PorteCompagno p;
    const auto testo = ModBlck::LeggiFileIntero(PercorsoVirUzoIni(), DimensioneMassimaVirUzoIni);
    if (!testo) return p;
    // The companion's own rule: a file with no valid Modo line simulates nothing.
    p.simulata = RigheVirUzo::ModoScelto(*testo) == RigheVirUzo::Modo::Simulata;
    RigheVirUzo::PerOgniVoce(*testo, [&p](const std::string& chiave, const std::string& valore) {
        if (chiave == "comsimulata") {
            if (const auto n = Conv::CLng(valore)) p.comSimulata = *n;
        } else if (chiave.size() > 3 && chiave.compare(0, 3, "com") == 0) {
            const std::string cifre = chiave.substr(3);
            // At most three digits, so std::stoi cannot overflow: "com12" gives 12, "com1234" is
            // skipped here, and "com300" gets through only to fail the 255 limit below.
            if (cifre.find_first_not_of("0123456789") != std::string::npos || cifre.size() > 3) return;
            const int32_t n = std::stoi(cifre);
            // COM 0 is the USB entry; the number travels as one byte.
            if (n > 0 && n <= 255 && !valore.empty()) p.numeri[valore] = n;
        }
    });
    return p;
}

} // namespace

std::string PercorsoVirUzoIni() { return PercorsoBase + "/bin/VirUzo.ini"; }

std::string TestoPorta(const RecordPorta& porta) {
    switch (porta.TipoPorta) {
    case 1: return "COM" + std::to_string(porta.NumeroCom);
    case 2: return "COM" + std::to_string(porta.NumeroCom) + " BT";
    // Type 0 and any unlisted type end here, and the number is ignored.
    default: return "USB";
    }
}

bool ElencaPorteCom(QComboBox* CMB_Seriali) {
    ListaPorte.assign(1, RecordPorta{0, 0});
    const PorteCompagno compagno = LeggiPorteCompagno();

    DevLister lister;
    lister.ImpostaNumeriAssegnati(compagno.numeri);
    std::vector<std::string> classi;
    std::string stato = lister.GetGUIDByName("Ports", classi);
    if (stato != "OK") {
        Piattaforma::MostraMessaggio(QString::fromLocal8Bit(stato), "Error Finding 'Ports' GUID",
                                     Piattaforma::IconaMessaggio::Critica);
    } else {
        stato = lister.AddToList(classi[0]);
        if (stato != "OK")
            Piattaforma::MostraMessaggio(QString::fromLocal8Bit(stato), "Error Getting Device List",
                                         Piattaforma::IconaMessaggio::Critica);
    }

    // stato holds the result of the last step that ran, so a failure of either the GUID search or
    // the device listing leads to the fallback list.
    if (stato == "OK") {
        // Item counts from 1, unlike ListaPorte.
        for (int32_t p = 1; p <= lister.ListCount(); ++p) {
            const DevInfo_Storage& d = lister.Item(p);
            const int32_t n = d.GetIDCOM();
            // A device without a usable number is left out; 0 would collide with the USB entry's
            // number.
            if (n <= 0 || n > 255) continue;
            ListaPorte.push_back(RecordPorta{n, d.isBluetoothCOM() ? 2 : 1});
        }
        // The simulated ECU's port exists only inside the companion.
        if (compagno.simulata && compagno.comSimulata > 0 && compagno.comSimulata <= 255) {
            // The search starts after the USB entry. If a device already has the simulated number,
            // say COM5, no second COM5 is added.
            const bool presente = std::any_of(ListaPorte.begin() + 1, ListaPorte.end(), [&](const RecordPorta& r) {
                return r.NumeroCom == compagno.comSimulata;
            });
            if (!presente) ListaPorte.push_back(RecordPorta{compagno.comSimulata, 1});
        }
    } else {
        ListaPorte.clear();
        // Here the index equals the COM number, and entry 0 has type 1, so it reads "COM0" and not
        // "USB".
        for (int32_t i = 0; i <= 60; ++i) ListaPorte.push_back(RecordPorta{i, 1});
    }

    if (CMB_Seriali) {
        CMB_Seriali->clear();
        CMB_Seriali->setPlaceholderText(" - - - - - ");
        for (const RecordPorta& r : ListaPorte) CMB_Seriali->addItem(QString::fromStdString(TestoPorta(r)));
        CMB_Seriali->setCurrentIndex(-1);
        // Selecting index -1 empties the edit line, so the dashes must be written after it.
        if (CMB_Seriali->isEditable()) CMB_Seriali->setEditText(" - - - - - ");
    }
    return true;
}

std::optional<int32_t> LeggiPortaRicordata() {
    const auto testo = ModBlck::LeggiFileIntero(PercorsoPortCom, DimensioneMassimaPortCom);
    if (!testo) return std::nullopt;
    size_t inizio = 0;
    // Only the first line counts: "4" gives 4, while "COM4" is not numeric and gives none.
    const std::string riga = Conv::Trim(std::string(ModBlck::ProssimaRiga(*testo, inizio)));
    if (riga.empty() || !Conv::IsNumeric(riga)) return std::nullopt;
    return Conv::CLng(riga);
}

bool ScriviPortaRicordata(int32_t numeroCom) {
    return ModBlck::ScriviFileSicuro(PercorsoPortCom, std::to_string(numeroCom) + "\r\n");
}

} // namespace ModMain
