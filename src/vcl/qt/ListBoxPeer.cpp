// A list box as a model over the control's rows and a view of uniform rows: no item
// object per entry, so that a list of a million entries appears at once. Clicks and keys go to
// the control's own rules of extended selection (those of a Windows list box); the view only
// shows the selection and the caret the control then holds.
#include <QAbstractListModel>
#include <QItemSelection>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "vcl/ListInput.h"
#include "vcl/StdCtrls.h"
#include "vcl/qt/FormPeer.h"
#include "vcl/qt/QtText.h"

namespace lindavar::qt {

namespace {

// A row shows at most this many bytes of its line; no line that long fits the list's width.
constexpr std::size_t kMaxShownBytes = 4096;
// The view places this many rows at a time, the first batch at once and the rest as the loop
// comes back, so that a million rows cost the first paint no more than a few thousand.
constexpr int kLayoutBatch = 8192;

class ListModel : public QAbstractListModel {
 public:
  ListModel(const TListBox& list, int row_height, QObject* parent)
      : QAbstractListModel(parent), list_(list), row_height_(row_height) {}

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows_; }

  QVariant data(const QModelIndex& index, int role) const override {
    const auto row = static_cast<std::size_t>(index.row());
    if (!index.isValid() || row >= list_.Count()) return {};
    switch (role) {
      case Qt::DisplayRole:
      case Qt::AccessibleTextRole:
        return RowText(row);
      case Qt::SizeHintRole:
        return QSize(1, row_height_);
      default:
        return {};
    }
  }

  // The control's items changed already; the rows follow as inserts and removes where the
  // range is known.
  void Appended(std::size_t first, std::size_t count) {
    if (count == 0) return;
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
    rows_ += static_cast<int>(count);
    endInsertRows();
  }
  void Removed(std::size_t first, std::size_t count) {
    if (count == 0 || first + count > static_cast<std::size_t>(rows_)) {
      Reset();
      return;
    }
    beginRemoveRows({}, static_cast<int>(first), static_cast<int>(first + count - 1));
    rows_ -= static_cast<int>(count);
    endRemoveRows();
  }
  void Reset() {
    beginResetModel();
    rows_ = static_cast<int>(list_.Count());
    endResetModel();
  }

 private:
  // Asked while Qt paints, outside the application's guard: a row whose text cannot be made (the
  // owner's OnData found no memory for it) shows empty, so that no paint ends the program.
  QString RowText(std::size_t row) const {
    try {
      const std::string text = list_.Row(row);
      std::string_view line = text;
      if (line.size() > kMaxShownBytes) line = line.substr(0, kMaxShownBytes);
      return AnsiToQString(line);
    } catch (const std::exception&) {
      return {};
    }
  }

  const TListBox& list_;
  int row_height_;
  int rows_ = 0;
};

class ListView : public QListView {
 public:
  ListView(TListBox& list, QWidget* parent) : QListView(parent), list_(list) {}
  // The selection the rules made is shown by the peer: the control tells no peer of the user's
  // own input.
  std::function<void()> show_selection;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) return;
    const auto row = static_cast<std::size_t>(index.row());
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    TListBox& list = list_;
    Dispatch([&list, row, shift, ctrl] { ClickItem(list, row, shift, ctrl); });
    if (show_selection) show_selection();
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
  // Dragging selects nothing more; the click decided.
  void mouseMoveEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

  void keyPressEvent(QKeyEvent* event) override {
    ListKey key;
    switch (event->key()) {
      case Qt::Key_Up:
        key = ListKey::kUp;
        break;
      case Qt::Key_Down:
        key = ListKey::kDown;
        break;
      case Qt::Key_Home:
        key = ListKey::kHome;
        break;
      case Qt::Key_End:
        key = ListKey::kEnd;
        break;
      default:
        // No other key selects: the view's own selection keys (Ctrl+A, typing a row's start)
        // would go by other rules than the control's: the item view's handling is skipped.
        QWidget::keyPressEvent(event);  // NOLINT(bugprone-parent-virtual-call)
        return;
    }
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    TListBox& list = list_;
    Dispatch([&list, key, shift, ctrl] { KeyDown(list, key, shift, ctrl); });
    if (show_selection) show_selection();
  }

 private:
  TListBox& list_;
};

class ListBoxPeer : public QtPeer {
 public:
  using QtPeer::QtPeer;
  bool TakesFocus() const override { return true; }

 protected:
  bool TakesColor() const override { return true; }
  QWidget* Make(QWidget* parent) override {
    auto& list = static_cast<TListBox&>(control());
    auto* view = new ListView(list, parent);
    model_ = new ListModel(list, std::max(1, form().scaling()(list.ItemHeight())), view);
    view->setModel(model_);
    view->show_selection = [this] { ShowSelection(); };
    // Only assistive technologies change the view's selection on their own (a screen reader's
    // "select" or "toggle" on a row): the control's rules take it as a Ctrl+click on each row
    // it changed, so that what is shown selected is what Delete deletes.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this](const QItemSelection& selected, const QItemSelection& deselected) {
                       if (!showing_) SelectionFromOutside(selected, deselected);
                     });
    view->setUniformItemSizes(true);
    view->setLayoutMode(QListView::Batched);
    view->setBatchSize(kLayoutBatch);
    view->setSelectionMode(list.MultiSelect() ? QAbstractItemView::ExtendedSelection
                                              : QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setTextElideMode(Qt::ElideNone);
    view->setWordWrap(false);
    return view;
  }
  void ApplyCaption() override { widget()->setAccessibleName(Utf8ToQString(control().Name())); }
  void ApplyState() override {
    stale_ = false;
    const Showing showing(showing_);
    model_->Reset();
    ShowSelection();
  }
  void Update(const ChangeInfo& change) override {
    // The model's row changes move the view's selection too: that is no one's input.
    const Showing showing(showing_);
    UpdateShown(change);
  }

 private:
  struct Showing {
    explicit Showing(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Showing() { flag_ = was_; }
    bool& flag_;
    bool was_;
  };

  void UpdateShown(const ChangeInfo& change) {
    if (change.what == Change::kVisible) {
      QtPeer::Update(change);
      if (control().Visible() && stale_) ApplyState();
      return;
    }
    // A hidden list (the result numbers) is brought up to date only if it is ever shown.
    const bool items_or_selection =
        change.what == Change::kItemsAppended || change.what == Change::kItemsDeleted ||
        change.what == Change::kItemsReset || change.what == Change::kSelection;
    if (items_or_selection && !control().Visible()) {
      stale_ = true;
      return;
    }
    switch (change.what) {
      case Change::kItemsAppended:
        model_->Appended(change.first, change.count);
        break;
      case Change::kItemsDeleted:
        model_->Removed(change.first, change.count);
        break;
      case Change::kItemsReset:
        model_->Reset();
        break;
      case Change::kSelection:
        break;
      default:
        QtPeer::Update(change);
        return;
    }
    ShowSelection();
  }

  void SelectionFromOutside(const QItemSelection& selected, const QItemSelection& deselected) {
    auto& list = static_cast<TListBox&>(control());
    std::vector<std::size_t> rows;
    auto take = [&](const QItemSelection& ranges, bool now_selected) {
      for (const QItemSelectionRange& range : ranges) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
          const auto at = static_cast<std::size_t>(row);
          if (at < list.Count() && list.Selected(at) != now_selected) rows.push_back(at);
        }
      }
    };
    take(selected, true);
    if (list.MultiSelect()) take(deselected, false);  // a single-select list keeps one row
    if (!rows.empty()) {
      const bool toggle = list.MultiSelect();
      Dispatch([&list, rows, toggle] {
        for (const std::size_t row : rows) ClickItem(list, row, false, toggle);
      });
    }
    ShowSelection();
  }

  // The control's selection and caret, into the view: one range per run of selected rows.
  void ShowSelection() {
    const Showing showing(showing_);
    auto& list = static_cast<const TListBox&>(control());
    auto* view = static_cast<QListView*>(widget());
    QItemSelectionModel* selection = view->selectionModel();
    QItemSelection rows;
    std::size_t left = list.SelCount();
    const std::size_t count = list.Count();
    for (std::size_t i = 0; i < count && left > 0;) {
      if (!list.Selected(i)) {
        ++i;
        continue;
      }
      const std::size_t start = i;
      while (i < count && list.Selected(i)) ++i;
      left -= std::min(left, i - start);
      rows.select(model_->index(static_cast<int>(start)), model_->index(static_cast<int>(i - 1)));
    }
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
    const int caret = list.ItemIndex();
    if (caret >= 0 && static_cast<std::size_t>(caret) < count) {
      selection->setCurrentIndex(model_->index(caret), QItemSelectionModel::NoUpdate);
    } else {
      selection->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
    }
  }

  ListModel* model_ = nullptr;
  bool stale_ = false;
  bool showing_ = false;  // the view's selection is being set from the control's
};

}  // namespace

std::unique_ptr<QtPeer> MakeListBoxPeer(TControl& control, FormPeer& form) {
  return std::make_unique<ListBoxPeer>(control, form);
}

}  // namespace lindavar::qt
