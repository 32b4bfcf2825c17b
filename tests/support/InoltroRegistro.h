#pragma once
// An observer of the change being made that passes everything on to the
// program's record (`ModMain::RegistroDelCambio`): a case that hooks a step of
// it derives from this one and calls the base for the rest, so that the record
// on the disk is the program's own (its frames, commit and beliefs).
#include "engine/ModMainRegistroCambio.h"
#include "link/ModBlckCambioInTrame.h"

namespace SupportoTest {

class InoltroRegistro : public ModBlck::OsservatoreCambio {
public:
    bool PrimaDellaTrama(const ModBlck::CambioInTrame& c, const ModBlck::TramaDelCambio& t) override {
        return ModMain::RegistroDelCambio().PrimaDellaTrama(c, t);
    }
    void TrameFinite(const ModBlck::CambioInTrame& c) override { ModMain::RegistroDelCambio().TrameFinite(c); }
    void Credute(const ModBlck::CambioInTrame& c) override { ModMain::RegistroDelCambio().Credute(c); }
    void Tagliato(const ModBlck::CambioInTrame& c) override { ModMain::RegistroDelCambio().Tagliato(c); }
    void CambioFinito(const ModBlck::CambioInTrame& c) override { ModMain::RegistroDelCambio().CambioFinito(c); }
};

} // namespace SupportoTest
