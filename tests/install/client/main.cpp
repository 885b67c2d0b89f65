// Uses the installed support library through its public headers.
#include "tarn/SmallVector.h"
#include "tarn/StringRef.h"
#include "tarn/raw_ostream.h"

int main() {
  tarn::SmallVector<tarn::StringRef, 4> pieces;
  tarn::StringRef("a|b|").split(pieces, "|");
  tarn::outs() << "pieces: " << unsigned(pieces.size()) << "\n";
  return pieces.size() == 3 ? 0 : 1;
}
