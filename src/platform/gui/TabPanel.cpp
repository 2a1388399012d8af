/*
 * Wraps a QTabWidget whose pages are empty placeholder widgets. When the tab changes, the window
 * holding the panel is notified first and then Change is raised, with a reference held for the
 * whole call. Caption and SetCaption pass the page index straight to Qt.
 */
#include "platform/gui/TabPanel.h"

#include <QTabWidget>

#include "platform/gui/Window.h"
#include "platform/gui/detail/QtBridge.h"

TabPanel::TabPanel() : tabs_(new QTabWidget) {
  tabs_->setDocumentMode(false);
  QObject::connect(tabs_, &QTabWidget::currentChanged, [this](int) {
    Ref<TabPanel> keep(this);
    gui::Guard("Change", [&] {
      // The window is notified before Change runs; a panel that is in no window skips this step.
      if (Window* w = TrueWindow()) w->ControlsChanged();
      Event_Change();
    });
  });
  SetWidget(tabs_);
}

Integer TabPanel::PanelCount() const { return tabs_->count(); }

void TabPanel::Append(const String& caption) {
  auto* page = new QWidget;
  // The empty page lets mouse events through to whatever lies under it.
  page->setAttribute(Qt::WA_TransparentForMouseEvents);
  tabs_->addTab(page, gui::ToCaption(caption));
}

String TabPanel::Caption(Integer page) const { return gui::FromCaption(tabs_->tabText(page)); }
void TabPanel::SetCaption(Integer page, const String& caption) {
  tabs_->setTabText(page, gui::ToCaption(caption));
}
Integer TabPanel::Value() const { return tabs_->currentIndex(); }
void TabPanel::SetValue(Integer page) { tabs_->setCurrentIndex(page); }

void TabPanel::Event_Change() {
  if (onChange) onChange();
}
