/*
 * Reads and writes the clipboard's plain text through runOnMainThread, which blocks until the work
 * is done, so the lambdas can safely capture the caller's locals by reference. Without a
 * QGuiApplication, writes do nothing and reads return their initial values.
 */
#include "iclipbrd.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include "iapp.h"

void IClipboard::setText(const IString& text) {
  IApplication::runOnMainThread([&] {
    if (!QGuiApplication::instance()) return;
    QClipboard* c = QGuiApplication::clipboard();
    c->clear();
    c->setText(QString::fromUtf8(text.c_str()));
  });
}

IString IClipboard::text() {
  IString out;
  IApplication::runOnMainThread([&] {
    if (QGuiApplication::instance()) out = IString(QGuiApplication::clipboard()->text().toUtf8().toStdString());
  });
  return out;
}

bool IClipboard::hasText() {
  bool has = false;
  IApplication::runOnMainThread([&] {
    if (!QGuiApplication::instance()) return;
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    // The null test comes first, as the clipboard may offer no data object.
    has = m && m->hasText();
  });
  return has;
}

void IClipboard::empty() {
  IApplication::runOnMainThread([] {
    if (QGuiApplication::instance()) QGuiApplication::clipboard()->clear();
  });
}
