#pragma once

#include <cstdint>
#include <vector>

class QString;

namespace korva {

class CControlWindow;
class Pacer;
class CLEDView;
struct CardContent;

// A border's packed steps as its owner's CompileFrame left them.
struct CardBorder {
    int Steps = 0;
    std::vector<std::uint8_t> Data;
};

// Where the compiler gets each area's card data and each border's packed steps: by
// default each kind's Compile (the compileCard hook of its AreaKind line) and the
// owners' CompileFrame. A kind's Compile paces itself with the given pacer.
class CardSources {
public:
    explicit CardSources(Pacer* pacer = nullptr) : pacer_(pacer) {}
    virtual ~CardSources() = default;
    // Compiles the area and takes what it left (nothing for a kind without card
    // data); false, with the reason in error, when the area cannot be compiled.
    virtual bool CompileArea(int kind, CControlWindow& area, CardContent& out, QString* error);
    // Packs the border of an area or a program; false when it cannot be packed.
    virtual bool CompileBorder(CControlWindow& owner, CardBorder& out);
    virtual bool CompileBorder(CLEDView& owner, CardBorder& out);

private:
    Pacer* pacer_ = nullptr;
};

} // namespace korva
