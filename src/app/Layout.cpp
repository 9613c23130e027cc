// The main form's design: the first page (editing and search), the About page with its links,
// the status bar and the page control around them.
#include "app/Layout.h"

#include "core/Links.h"

// Each row names only the settings that differ from a control's defaults; GCC would warn about
// every setting a designated initialiser leaves to its default member initialiser.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace lindavar {

namespace {

// A label's size where it sizes itself to its caption (every label does): the label takes it.
constexpr int kAutoSize = 0;

// The rest of the font keeps TFont's own defaults, the same ones that MainFormLayout gives the
// form. The result is a whole font and not a colour laid over the form's: if the form's font
// changes, the controls that use this helper still name the old defaults.
TFont LinkFont(TColor color) {
  TFont font;
  font.color = color;
  return font;
}

// The name and the label travel separately but must agree. The name decides which handler
// kClickBindings attaches, and the label decides which caption is shown. Given "Label6" with
// LinkLabel::kLabel7, the row would show the name of one site while Label6Click opens the address
// of another.
ControlLayout SiteLink(std::string name, LinkLabel label, int left, int top) {
  // Designated initialisers must follow the order in which ControlLayout declares its members, so
  // a setting added here or in the rows below has to go in its declared place or the code does not
  // compile.
  return {.name = std::move(name),
          .kind = ControlKind::kLabel,
          .parent = "GroupBox2",
          .left = left,
          .top = top,
          .width = kAutoSize,
          .height = kAutoSize,
          .text = std::string(LinkSiteName(label)),
          .font = LinkFont(clGreen),
          .cursor = TCursor::crHandPoint};
}

// Names and kinds here are a contract with TForm1: FindControls looks each control up by name and
// type, and BindEvents looks up the clickable ones by name. A renamed, dropped or retyped row
// still compiles, but the form's constructor then throws std::logic_error. Label1 to Label20 must
// all exist, as they are fetched in a numbered loop. A parent's row has to stand above those of
// its children, which is why the site links come after GroupBox2.
std::vector<ControlLayout> BuildControls() {
  using K = ControlKind;
  // Rows marked invisible are still in use: FormCreate loads the file by clicking ButtonJiaZai,
  // SavedOrReloaded saves by clicking ButtonSeQingWangZhiBaoCun, and a picked search row passes
  // its number from ListBoxSearchNum through EditNum to Button1Click. Tab order is counted
  // separately within each parent and need not follow creation order: ListBoxhosts sits near the
  // top of the page but is created last in GroupBox1, with the last place, 11.
  std::vector<ControlLayout> controls = {
      {.name = "StatusBar1",
       .kind = K::kStatusBar,
       .left = 0,
       .top = 485,
       .width = 463,
       .height = 19,
       .align = TAlign::alBottom,
       // The bar draws in the system's status-bar font; only its colour is the form's concern.
       .font = LinkFont(clBtnText),
       .panels = {TStatusPanel{.text = "",
                               .width = 50,
                               .alignment = TAlignment::taLeftJustify,
                               .bevel = TStatusPanelBevel::pbLowered}}},
      {.name = "PageControl1",
       .kind = K::kPageControl,
       .left = 0,
       .top = 0,
       .width = 463,
       .height = 485,
       .align = TAlign::alClient,
       .tab_order = 1},
      {.name = "TabSheet1",
       .kind = K::kTabSheet,
       .parent = "PageControl1",
       .left = 4,
       .top = 23,
       .width = 455,
       .height = 458,
       .text = "Hosts文件编辑",
       .image_index = 0,
       .active_page = true},
      {.name = "GroupBox1",
       .kind = K::kGroupBox,
       .parent = "TabSheet1",
       .left = 0,
       .top = 0,
       .width = 455,
       .height = 458,
       .align = TAlign::alClient,
       .tab_order = 0},

      // The first page, in creation order.
      {.name = "Label1",
       .kind = K::kLabel,
       .parent = "GroupBox1",
       .left = 10,
       .top = 13,
       .width = 90,
       .height = 12,
       .text = "请输入屏蔽网址:",
       .focus_control = "hostsData"},
      {.name = "Label2",
       .kind = K::kLabel,
       .parent = "GroupBox1",
       .left = 18,
       .top = 435,
       .width = 108,
       .height = 12,
       .text = "Orvanta网技术支持",
       .font = LinkFont(clBlue),
       .cursor = TCursor::crHelp},
      {.name = "Label19",
       .kind = K::kLabel,
       .parent = "GroupBox1",
       .left = 168,
       .top = 435,
       .width = 126,
       .height = 12,
       .text = "恶意网站Hosts屏蔽文件",
       .font = LinkFont(clGreen),
       .cursor = TCursor::crHandPoint},
      {.name = "Label20",
       .kind = K::kLabel,
       .parent = "GroupBox1",
       .left = 368,
       .top = 434,
       .width = 60,
       .height = 12,
       .text = "[检测更新]",
       .font = LinkFont(clRed),
       .cursor = TCursor::crHelp},
      {.name = "hostsData",
       .kind = K::kEdit,
       .parent = "GroupBox1",
       .left = 10,
       .top = 31,
       .width = 384,
       .height = 20,
       .text = std::string(kSampleEntry),
       .tab_order = 0,
       .ime_name = "中文 (简体) - 搜狗拼音输入法"},
      {.name = "ButtonSeQingWangZhiTianJia",
       .kind = K::kButton,
       .parent = "GroupBox1",
       .left = 405,
       .top = 30,
       .width = 44,
       .height = 22,
       .text = "添加",
       .tab_order = 1},
      {.name = "ButtonSeQingWangZhiShanChu",
       .kind = K::kButton,
       .parent = "GroupBox1",
       .left = 405,
       .top = 58,
       .width = 44,
       .height = 22,
       .text = "删除",
       .tab_order = 2},
      {.name = "ButtonSeQingWangZhiBaoCun",
       .kind = K::kButton,
       .parent = "GroupBox1",
       .left = 405,
       .top = 86,
       .width = 44,
       .height = 22,
       .text = "保存",
       .tab_order = 3,
       .visible = false},
      {.name = "ButtonJiaZai",
       .kind = K::kButton,
       .parent = "GroupBox1",
       .left = 406,
       .top = 135,
       .width = 43,
       .height = 22,
       .text = "加载",
       .tab_order = 4,
       .visible = false},
      {.name = "EditSearch",
       .kind = K::kEdit,
       .parent = "GroupBox1",
       .left = 10,
       .top = 223,
       .width = 304,
       .height = 20,
       .tab_order = 5},
      {.name = "ButtonSearch",
       .kind = K::kButton,
       .parent = "GroupBox1",
       .left = 317,
       .top = 220,
       .width = 75,
       .height = 25,
       .text = "搜索",
       .tab_order = 6},
      {.name = "ListBoxSearch",
       .kind = K::kListBox,
       .parent = "GroupBox1",
       .left = 10,
       .top = 247,
       .width = 384,
       .height = 177,
       .tab_order = 7,
       .multi_select = true,
       .item_height = 12},
      {.name = "Button1",
       .kind = K::kButton,
       .parent = "GroupBox1",
       .left = 403,
       .top = 248,
       .width = 43,
       .height = 22,
       .text = "删除",
       .tab_order = 8},
      {.name = "ListBoxSearchNum",
       .kind = K::kListBox,
       .parent = "GroupBox1",
       .left = 404,
       .top = 272,
       .width = 41,
       .height = 145,
       .tab_order = 9,
       .visible = false,
       .multi_select = false,
       .item_height = 12},
      {.name = "EditNum",
       .kind = K::kEdit,
       .parent = "GroupBox1",
       .left = 400,
       .top = 384,
       .width = 49,
       .height = 20,
       .tab_order = 10,
       .visible = false},
      {.name = "ListBoxhosts",
       .kind = K::kListBox,
       .parent = "GroupBox1",
       .left = 10,
       .top = 56,
       .width = 384,
       .height = 161,
       .tab_order = 11,
       .multi_select = true,
       .item_height = 12},

      // The About page.
      {.name = "TabSheet2",
       .kind = K::kTabSheet,
       .parent = "PageControl1",
       .left = 4,
       .top = 23,
       .width = 455,
       .height = 458,
       .text = "关于我们",
       .image_index = 1},
      {.name = "GroupBox2",
       .kind = K::kGroupBox,
       .parent = "TabSheet2",
       .left = 0,
       .top = 0,
       .width = 455,
       .height = 458,
       .align = TAlign::alClient,
       .tab_order = 0},
      {.name = "Label3",
       .kind = K::kLabel,
       .parent = "GroupBox2",
       .left = 16,
       .top = 24,
       .width = kAutoSize,
       .height = kAutoSize,
       .text = "Lindavar ver",
       .focus_control = "Edit_Ver"},
      {.name = "Edit_Ver",
       .kind = K::kEdit,
       .parent = "GroupBox2",
       .left = 136,
       .top = 21,
       .width = 97,
       .height = 20,
       .text = "2.0.20100516",
       .tab_order = 0,
       .border_style = TBorderStyle::bsNone,
       .bevel_kind = TBevelKind::bkTile},
      {.name = "Bevel1",
       .kind = K::kBevel,
       .parent = "GroupBox2",
       .left = 16,
       .top = 56,
       .width = 418,
       .height = 9,
       .shape = TBevelShape::bsBottomLine},
      {.name = "Label4",
       .kind = K::kLabel,
       .parent = "GroupBox2",
       .left = 16,
       .top = 72,
       .width = kAutoSize,
       .height = kAutoSize,
       .text = "更新说明:",
       .focus_control = "Memo_Updatelog"},
      {.name = "Memo_Updatelog",
       .kind = K::kMemo,
       .parent = "GroupBox2",
       .left = 16,
       .top = 91,
       .width = 417,
       .height = 129,
       .text = "1.修正了个别时候无法读取hosts文件的情况\r\n"
               "2.美化了程序皮肤\r\n"
               "3.加入了多选删除",
       .tab_order = 1,
       .border_style = TBorderStyle::bsNone,
       .bevel_kind = TBevelKind::bkTile,
       .word_wrap = true},
      {.name = "Label5",
       .kind = K::kLabel,
       .parent = "GroupBox2",
       .left = 16,
       .top = 232,
       .width = kAutoSize,
       .height = kAutoSize,
       .text = "旗下推荐:"},
  };

  // The recommended sites: two rows of six.
  controls.push_back(SiteLink("Label6", LinkLabel::kLabel6, 24, 256));
  // Each left edge is set by hand, while the labels grow with their captions, so a longer site
  // name can run into its neighbour. The steps in this row are 72, 72, 88, 72 and 56 pixels, which
  // leaves Label10 the least room, from 328 to 384.
  controls.push_back(SiteLink("Label7", LinkLabel::kLabel7, 96, 256));
  controls.push_back(SiteLink("Label8", LinkLabel::kLabel8, 168, 256));
  controls.push_back(SiteLink("Label9", LinkLabel::kLabel9, 256, 256));
  controls.push_back(SiteLink("Label10", LinkLabel::kLabel10, 328, 256));
  controls.push_back(SiteLink("Label11", LinkLabel::kLabel11, 384, 256));
  // The second row stands 24 pixels below the first and has its own column positions, fitted to
  // its own captions: Label13 starts at 104 where Label7 above starts at 96.
  controls.push_back(SiteLink("Label12", LinkLabel::kLabel12, 24, 280));
  controls.push_back(SiteLink("Label13", LinkLabel::kLabel13, 104, 280));
  controls.push_back(SiteLink("Label14", LinkLabel::kLabel14, 200, 280));
  controls.push_back(SiteLink("Label15", LinkLabel::kLabel15, 264, 280));
  controls.push_back(SiteLink("Label16", LinkLabel::kLabel16, 328, 280));
  // The numbering skips Label17, which is the motto further down and has no click handler.
  controls.push_back(SiteLink("Label18", LinkLabel::kLabel18, 392, 280));

  TFont motto_font;
  // Label17's height below repeats this number, and its width follows from it: eight full-width
  // characters of 29 pixels make 232, and the space between the two halves takes the other 15 of
  // the 247. Change the three together.
  motto_font.pixel_height = 29;
  // Only the bottom edge of the box is drawn, so the line appears near y = 304, not at the top of
  // 297, and separates the links from the motto.
  controls.push_back({.name = "Bevel2",
                      .kind = K::kBevel,
                      .parent = "GroupBox2",
                      .left = 16,
                      .top = 297,
                      .width = 417,
                      .height = 7,
                      .shape = TBevelShape::bsBottomLine});
  controls.push_back({.name = "Label17",
                      .kind = K::kLabel,
                      .parent = "GroupBox2",
                      .left = 88,
                      .top = 328,
                      .width = 247,
                      .height = 29,
                      .text = "我为人人 人人为我",
                      .font = motto_font});

  return controls;
}

}  // namespace

// Built at the first call and kept until the program ends, so the reference stays valid for
// callers. TForm1's constructor asks for it twice, first for the name its base class needs and
// then for LoadForm.
const FormLayout& MainFormLayout() {
  // The lambda is called on the spot, so the fields can be set one by one while the finished
  // object is const.
  static const FormLayout layout = [] {
    FormLayout form;
    form.name = "Form1";
    form.caption = "Lindavar 2010 V2.0";
    // The client area excludes the title bar and borders. It has to match the rows in
    // BuildControls: both are 463 wide, and the page control's 485 plus the status bar's 19 give
    // the height of 504.
    form.client_width = 463;
    form.client_height = 504;
    // A single border cannot be dragged to another size, and the maximise button is off below, so
    // the window keeps the size that the fixed coordinates were laid out for.
    form.border_style = TFormBorderStyle::bsSingle;
    form.border_icons = TBorderIcons{.system_menu = true, .minimize = true, .maximize = false};
    // The position is worked out when the window is shown, so no left or top is given.
    form.position = TFormPosition::poDesktopCenter;
    form.color = clBtnFace;
    form.font = TFont{};  // 宋体, 12 pixels high, the ANSI character set, clWindowText, no style
    return form;
  }();
  return layout;
}

// The texts are UTF-8 here; TForm1 hands LoadForm a converter to the ANSI code page along with
// these rows. The list is built once and shared, so a form created later starts from the same
// rows, whatever was typed into an earlier one.
const std::vector<ControlLayout>& MainFormControls() {
  static const std::vector<ControlLayout> controls = BuildControls();
  return controls;
}

}  // namespace lindavar
