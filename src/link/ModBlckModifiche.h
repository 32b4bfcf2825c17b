#pragma once
// Pending edits: a page stages the changes it wants for a block and posts the
// request that writes it; the writer (or, offline, the link timer) applies them.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "core/ModBlckBlocchi.h"
#include "link/ModMainGenerazioneDati.h"

struct ModificaPendente {
    int32_t Valore = 0;         // new value; for a bit edit non-zero sets, 0 clears
    int32_t IndiceValore = -1;  // value index in the block; -1 = empty entry
    int32_t Maschera = 0;       // below 1: plain edit; otherwise the bits to set or clear
};

// A pending list carries the generation of the data it was built on: the
// context of the change that first filled it, kept older (or none) when
// entries are added to a list already made on another ECU's data or with no
// context. Lists made before a connect that found another ECU, and lists
// filled by code with no context, are refused by the block writer. Every
// operation that changes the entries stamps the list; what it holds is read
// through const access only.
class ListaModifiche {
public:
    ListaModifiche() = default;
    explicit ListaModifiche(size_t n) : voci_(n) {}
    ListaModifiche(std::initializer_list<ModificaPendente> voci) : voci_(voci) {}

    uint32_t Generazione = ModMain::GenerazioneInCorso();

    void assign(size_t n, const ModificaPendente& m) {
        Timbra();
        voci_.assign(n, m);
    }
    void push_back(const ModificaPendente& m) {
        Timbra();
        voci_.push_back(m);
    }
    void clear() {
        Timbra();
        voci_.clear();
    }
    // Entry `i` set to `m`.
    void Imposta(size_t i, const ModificaPendente& m) {
        Timbra();
        voci_.at(i) = m;
    }
    void ImpostaValore(size_t i, int32_t valore) {
        Timbra();
        voci_.at(i).Valore = valore;
    }

    size_t size() const { return voci_.size(); }
    bool empty() const { return voci_.empty(); }
    const ModificaPendente& operator[](size_t i) const { return voci_[i]; }
    std::vector<ModificaPendente>::const_iterator begin() const { return voci_.begin(); }
    std::vector<ModificaPendente>::const_iterator end() const { return voci_.end(); }
    // The entries alone, as a plain list (for comparisons).
    const std::vector<ModificaPendente>& Voci() const { return voci_; }

private:
    // A list that holds no change yet, or one made on the current data, takes
    // the context of the change now made.
    void Timbra() {
        if (Generazione == ModMain::GenerazioneDati || !HaModifiche()) Generazione = ModMain::GenerazioneInCorso();
    }
    bool HaModifiche() const {
        for (const ModificaPendente& m : voci_)
            if (m.IndiceValore >= 0) return true;
        return false;
    }
    std::vector<ModificaPendente> voci_;
};

namespace ModBlck {

// The empty list: one entry with index -1.
inline ListaModifiche ListaVuota() { return ListaModifiche(1); }

inline ListaModifiche ModificheBlocco2 = ListaVuota();
inline ListaModifiche ModificheBlocco3 = ListaVuota();
inline ListaModifiche ModificheBlocco11 = ListaVuota();
inline ListaModifiche ModificheBlocco12 = ListaVuota();
inline ListaModifiche ModificheBlocco14 = ListaVuota();
inline ListaModifiche ModificheBlocco15 = ListaVuota();
inline ListaModifiche ModificheBlocco16 = ListaVuota();
inline ListaModifiche ModificheBlocco18 = ListaVuota();
inline ListaModifiche ModificheBlocco19 = ListaVuota();

// Applies the entries in order to the values (the writers' rule); entries with
// a negative index, or an index beyond the block's values, are skipped. False
// when an index lay beyond the values.
bool ApplicaModifiche(std::vector<int32_t>& valori, const ListaModifiche& lista);

// Page refresh after an offline application, registered by the main window:
// called with the page id shown when that page shows block values.
inline std::function<void(int32_t idScheda)> AggiornaSchedaDopoModifiche;

// Offline: applies the list to the block, then refreshes the page shown.
void ApplicaModificheBlocco(BloccoParametri& blocco, const ListaModifiche& lista);

} // namespace ModBlck
