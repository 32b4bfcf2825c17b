#pragma once
// The file calls the core's writers make while a piece of work runs, each
// as "call path" (open, write, fsync, rename, unlink), in their order.
#include <string>
#include <string_view>
#include <vector>

#include "core/ModBlckFile.h"

template <class F> std::vector<std::string> ChiamateFile(F lavoro) {
    std::vector<std::string> c;
    ModBlck::PrimaDiChiamataFile = [&c](std::string_view chiamata, const std::string& percorso) {
        c.push_back(std::string(chiamata) + " " + percorso);
    };
    lavoro();
    ModBlck::PrimaDiChiamataFile = nullptr;
    return c;
}
