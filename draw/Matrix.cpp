#include "draw/Matrix.h"

#include "draw/FlatCall.h"

namespace draw {

bool Matrix::Delete() { return GDIP_DELETE(GdipDeleteMatrix, handle_); }

}  // namespace draw
