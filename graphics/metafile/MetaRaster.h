// The old device's binary raster operations (SetROP2): a pen's or brush's colour combined bit by
// bit with the pixels already there. A metafile is played onto a transparent layer of its own
// and only then drawn over what shows beneath it, so where an operation meets a pixel the picture
// has not covered, the layer cannot know the result yet. It keeps instead how the result depends
// on that pixel: every bit shown there is (beneath AND keep) XOR flip, which holds for all sixteen
// operations and any sequence of them. Drawing the layer applies these terms to the pixels beneath
// first, then draws the layer's own pixels over them.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QSize>

class BeneathTerms {
 public:
  // Terms for a layer of `size` pixels; none are kept until an operation needs them.
  BeneathTerms() = default;
  explicit BeneathTerms(QSize size) : size_(size) {}

  // Combines `shape` with `layer` (premultiplied ARGB, of the terms' size) by `rop2` (R2_BLACK
  // = 1 to R2_WHITE = 16; a code outside them draws the pen, as R2_COPYPEN), the shape's
  // top-left corner at `at`. `shape` is what the pen or brush paints, in its own colours,
  // transparent where it does not reach. A layer pixel that is at least half opaque is combined
  // with directly; under one less covered, the terms are, and the layer pixel becomes clear.
  void Mix(QImage& layer, const QImage& shape, QPoint at, int rop2);

  bool Empty() const { return keep_.isNull(); }
  // Applies the terms to the pixels `painter` holds under the layer whose top-left is at `at`;
  // the caller then draws the layer itself over them.
  void ApplyBeneath(QPainter& painter, QPoint at) const;

 private:
  // Makes the terms that leave every pixel beneath as it is; false when that is beyond the
  // shared pixel budget, and the pixels beneath then stay as they are.
  bool Allocate();

  QSize size_;
  QImage keep_, flip_;  // opaque RGB: only their colour bits count
};
