// Metafile pictures (TMetafile): a Windows metafile, placeable or plain, or an enhanced
// metafile. Loading checks the header and every record's size against the file and keeps the
// bytes; drawing plays the records through MetaDevice into an image of the destination's
// visible part, made once per destination and kept, so a repaint only copies pixels. A
// drawing whose visible part is too large for memory is reported at the first such drawing,
// as a JPEG's decoding error is, and later ones draw nothing and stay silent.
#pragma once

#include <QImage>
#include <QRect>

#include "graphics/Graphic.h"
#include "graphics/MetaPlay.h"

class TMetafile : public TGraphic {
 public:
  TMetafile(Bytes bytes, MetaInfo info);

  const char* ClassName() const override { return "TMetafile"; }
  int Width() const override { return info_.natural.width(); }
  int Height() const override { return info_.natural.height(); }
  void Draw(QPainter& painter, const QRect& dest, int depth) override;

  MetaFormat Format() const { return info_.format; }
  // Plays the records into `target` so that the picture fills `dest`, given in the target's
  // pixels (it may reach beyond the target).
  MetaPlayResult Render(QImage& target, const QRect& dest) const;
  void SetLimits(const MetaLimits& limits) { limits_ = limits; }

 private:
  // Throws the error of a drawing that cannot be made, unless one was thrown before.
  void Refuse(const LoadError& error);

  Bytes bytes_;
  MetaInfo info_;
  MetaLimits limits_;
  QImage cache_;
  QRect cacheDest_, cacheVisible_;
  bool refused_ = false;
};
