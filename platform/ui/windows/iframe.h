// IFrameWindow: a top-level window with a title, an optional menu bar, frame
// extensions (tool bars) around a client window, and a modal loop. A frame
// made from a dialog template is a dialog: its controls live in a canvas with
// the client id 0x8008, placed in dialog units as the template says.
#pragma once
#include <memory>
#include "iwindow.h"

class IResourceId;

class IFrameWindow : public IWindow {
public:
  using Style = IWindowStyle;
  static constexpr Style titleBar{0x00000001};
  static constexpr Style systemMenu{0x00000002};
  static constexpr Style menuBar{0x00000004};
  static constexpr Style sizingBorder{0x00000008};
  static constexpr Style minimizeButton{0x00000010};
  static constexpr Style maximizeButton{0x00000020};
  static constexpr Style dialogBorder{0x00000100};
  static constexpr Style border{0x00000200};
  static constexpr Style shellPosition{0x00000400};
  static constexpr Style noMoveWithOwner{0x00002000};
  static constexpr Style accelerator{0x00008000};
  static constexpr Style dialogBackground{0x00040000};
  static Style defaultStyle();   // title bar, system menu, min/max buttons, sizing border, shell position

  enum Location { aboveClient, belowClient, leftOfClient, rightOfClient };
  enum SeparatorType { none, thinLine, thickLine };
  static constexpr unsigned long clientId = 0x8008;

  // From the dialog template of that id (IAccessError when it cannot be loaded).
  explicit IFrameWindow(const IResourceId& dialogTemplate, IWindow* parent = nullptr, IWindow* owner = nullptr);
  // Built from scratch; an empty rectangle lets the frame take a shell position.
  IFrameWindow(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
               const Style& style = defaultStyle(), const char* title = nullptr);
  ~IFrameWindow() override;

  bool isDialog() const;           // made from a dialog template
  unsigned long templateId() const;

  IWindow* client() const;
  IFrameWindow& setClient(IWindow* client);
  // Adding an extension keeps the client's size: the frame grows by it.
  IFrameWindow& addExtension(IWindow* extension, Location where, SeparatorType separator = thinLine);
  IFrameWindow& removeExtension(IWindow* extension);
  bool isAnExtension(const IWindow* window) const;
  std::vector<IWindow*> extensions() const;
  bool hasMenuBar() const;

  IString title() const { return text(); }
  IFrameWindow& setTitle(const IString& title) { setText(title); return *this; }
  // The frame's icon: an ICON resource (IAccessError when missing).
  IFrameWindow& setIcon(const IResourceId& icon);
  unsigned long iconId() const;

  IWindow& show(bool on = true) override;
  IFrameWindow& activate();

  // Shows the frame and runs its modal loop until dismiss; returns the result.
  unsigned long showModally();
  IFrameWindow& dismiss(unsigned long result);
  unsigned long result() const;
  bool isModal() const;
  // Closes the frame: a modal loop ends with 2; the platform window is then
  // destroyed once control is back in the running event loop.
  virtual IFrameWindow& close();

  IFrameWindow& maximize();
  IFrameWindow& minimize();
  IFrameWindow& restore();
  bool isMaximized() const;
  bool isMinimized() const;
  // The rectangle a maximised frame covers (the screen's work area).
  IRectangle maximizeRect() const;
  // The rectangle the frame returns to from the maximised or minimised state.
  IRectangle restoreRect() const;
  IFrameWindow& setRestoreRect(const IRectangle& rect);
  // The platform's next default place for a new frame.
  static IRectangle nextShellRect();

  // The push button that is the default now, and the one the frame keeps as
  // its own default (from the template, or set).
  IWindow* defaultPushButton() const;
  IWindow* originalDefaultButton() const;
  unsigned long originalDefaultButtonHandle() const;
  IFrameWindow& setOriginalDefaultButton(IWindow* button);

  static ISize dialogUnitsToPixels(const ISize& units);

  struct Impl;
  Impl* impl() const { return d_.get(); }

private:
  void build(unsigned long id, IWindow* parent, IWindow* owner, const Style& style);
  std::unique_ptr<Impl> d_;
};
