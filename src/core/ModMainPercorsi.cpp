/*
 * Derives the data paths from one base folder and removes leftover temporaries below it.
 * ImpostaPercorsi only joins text and does not check that a file exists; RimuoviTemporaneiBase
 * relies on the PercorsoBase it stored.
 */
#include "core/ModMainPercorsi.h"

#include "core/ModBlckFile.h"

namespace ModMain {

void ImpostaPercorsi(const std::string& base) {
    // Each suffix below starts with a slash, so base is expected without one at its end.
    PercorsoBase = base;
    PercorsoPortCom = base + "/bin/PortCom.ini";
    PercorsoSetCom = base + "/bin/SetCom.ini";
    PercorsoConfigScale = base + "/lng/ConfigScale.ini";
    PercorsoFlash = base + "/bin/Flash.ini";
    PercorsoFirmwareNuovoHw = base + "/bin/fw/QDLPower_NewHw.frh";
    PercorsoFirmwareVecchioHw = base + "/bin/fw/QDLPower_OldHw.frh";
    // The choice starts at the new hardware's file, so it must follow that path's assignment;
    // calling this function again resets it.
    FileFirmwareScelto = PercorsoFirmwareNuovoHw;
    PercorsoOsciSetUp = base + "/lng/OsciSetUp.ini";
    PercorsoOsciList = base + "/lng/OsciList.ini";
    PercorsoParaTun = base + "/lng/ParaTun.txt";
    PercorsoMem10 = base + "/bin/MEM10.txt";
    PercorsoStatoTun = base + "/Tune/StatoTun.txt";
    PercorsoStatoTun1 = base + "/Tune/StatoTun1.txt";
    PercorsoStatoTun2 = base + "/Tune/StatoTun2.txt";
    PercorsoStatoTun3 = base + "/Tune/StatoTun3.txt";
    PercorsoStatoTun4 = base + "/Tune/StatoTun4.txt";
    PercorsoRipristinoTaratura = base + "/Tune/Ripristino";
    PercorsoCaricamentoInCorso = base + "/Tune/Caricamento";
    PercorsoCambioInCorso = base + "/Tune/Cambio";
    PercorsoConfigDefault = base + "/lng/00 Redadi Inj Custom.xsi";
    PercorsoConfigUp = base + "/bin/up.xsi";
    CartellaArchivio = base + "/Data/";
    PercorsoCostruttori = base + "/Data/Costruttori.txt";
    PercorsoLoggerTmp = base + "/bin/Logger.tmp";
}

void RimuoviTemporaneiBase() {
    // Needs ImpostaPercorsi first: with PercorsoBase empty the folders would be "/bin", "/lng" and
    // so on, at the file system's root.
    for (const char* cartella : {"/bin", "/lng", "/Data", "/Tune"}) ModBlck::RimuoviTemporanei(PercorsoBase + cartella);
}

} // namespace ModMain
