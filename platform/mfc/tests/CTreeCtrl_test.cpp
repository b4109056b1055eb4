#include "platform/mfc/CTreeCtrl.h"

#include <gtest/gtest.h>

namespace {

constexpr int IDC_TREE = 300;

class CTreeHost : public CWnd {
 public:
  int selChanged = 0;
  int refuseSelection = 0;
  HTREEITEM lastNew = nullptr;
  UINT lastAction = 0;

 protected:
  void OnSelChanging(NMHDR*, LRESULT* result) { *result = refuseSelection; }
  void OnSelChanged(NMHDR* hdr, LRESULT*) {
    ++selChanged;
    auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
    lastNew = nm->itemNew.hItem;
    lastAction = nm->action;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTreeHost, CWnd)
  ON_NOTIFY(TVN_SELCHANGING, IDC_TREE, &CTreeHost::OnSelChanging)
  ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, &CTreeHost::OnSelChanged)
END_MESSAGE_MAP()

}  // namespace

namespace halvory::test {
namespace {

class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.Create(nullptr, "host", WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 1));
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &host, IDC_TREE));
    root = tree.InsertItem("Part");
    bodies = tree.InsertItem("Bodies", 1, 2, root);
    b1 = tree.InsertItem("Body 1", bodies);
    b2 = tree.InsertItem("Body 2", bodies);
    faces = tree.InsertItem("Faces", root);
  }
  CTreeHost host;
  CTreeCtrl tree;
  HTREEITEM root{}, bodies{}, b1{}, b2{}, faces{};
};

TEST_F(TreeTest, NavigationTextsImagesStatesAndData) {
  EXPECT_EQ(tree.GetCount(), 5u);
  EXPECT_EQ(tree.GetRootItem(), root);
  EXPECT_EQ(tree.GetChildItem(root), bodies);
  EXPECT_EQ(tree.GetNextSiblingItem(bodies), faces);
  EXPECT_EQ(tree.GetPrevSiblingItem(faces), bodies);
  EXPECT_EQ(tree.GetNextSiblingItem(faces), nullptr);
  EXPECT_EQ(tree.GetParentItem(b2), bodies);
  EXPECT_EQ(tree.GetParentItem(root), nullptr);
  EXPECT_EQ(tree.GetNextItem(b1, TVGN_NEXT), b2);
  EXPECT_EQ(tree.GetNextItem(nullptr, TVGN_ROOT), root);
  EXPECT_TRUE(tree.ItemHasChildren(bodies));
  EXPECT_FALSE(tree.ItemHasChildren(b1));

  HTREEITEM first = tree.InsertItem("Body 0", bodies, TVI_FIRST);
  HTREEITEM mid = tree.InsertItem("Body 1b", bodies, b1);
  EXPECT_EQ(tree.GetChildItem(bodies), first);
  EXPECT_EQ(tree.GetNextSiblingItem(b1), mid);
  HTREEITEM sorted = tree.InsertItem("Body 1a", bodies, TVI_SORT);
  EXPECT_EQ(tree.GetNextSiblingItem(b1), sorted);

  int image = -1, selected = -1;
  ASSERT_TRUE(tree.GetItemImage(bodies, image, selected));
  EXPECT_EQ(image, 1);
  EXPECT_EQ(selected, 2);
  EXPECT_TRUE(tree.SetItemText(b1, "Solid"));
  EXPECT_EQ(tree.GetItemText(b1), "Solid");
  EXPECT_TRUE(tree.SetItemData(b1, 0xBEEF));
  EXPECT_EQ(tree.GetItemData(b1), DWORD_PTR(0xBEEF));
  EXPECT_TRUE(tree.SetItemState(b1, TVIS_BOLD, TVIS_BOLD));
  EXPECT_EQ(tree.GetItemState(b1, TVIS_BOLD | TVIS_SELECTED), TVIS_BOLD);
  EXPECT_TRUE(tree.SetCheck(b2));
  EXPECT_TRUE(tree.GetCheck(b2));
  EXPECT_TRUE(tree.Expand(root, TVE_EXPAND));
  EXPECT_EQ(tree.GetItemState(root, TVIS_EXPANDED), TVIS_EXPANDED);
  EXPECT_EQ(tree.GetNextItem(root, TVGN_NEXTVISIBLE), bodies);
  EXPECT_EQ(tree.GetNextItem(bodies, TVGN_NEXTVISIBLE), faces);  // bodies is collapsed
}

TEST_F(TreeTest, SelectionNotifiesAndCanBeRefused) {
  EXPECT_TRUE(tree.SelectItem(b1));
  EXPECT_EQ(tree.GetSelectedItem(), b1);
  EXPECT_EQ(host.selChanged, 1);
  EXPECT_EQ(host.lastNew, b1);
  EXPECT_TRUE(tree.UserSelectItem(b2));
  EXPECT_EQ(host.lastAction, TVC_BYMOUSE);
  EXPECT_EQ(tree.GetItemState(b1, TVIS_SELECTED), 0u);
  host.refuseSelection = 1;
  EXPECT_FALSE(tree.SelectItem(faces));
  EXPECT_EQ(tree.GetSelectedItem(), b2);
  EXPECT_EQ(host.selChanged, 2);
}

TEST_F(TreeTest, HandlesNotInTheTreeAreRefused) {
  CTreeCtrl other;
  ASSERT_TRUE(other.Create(WS_CHILD, CRect(), &host, 301));
  HTREEITEM foreign = other.InsertItem("elsewhere");
  HTREEITEM forged = reinterpret_cast<HTREEITEM>(std::uintptr_t(0xDEADBEE0));
  ASSERT_TRUE(tree.DeleteItem(b2));
  HTREEITEM deleted = b2;

  for (HTREEITEM bad : {foreign, forged, deleted}) {
    EXPECT_FALSE(tree.IsItem(bad));
    EXPECT_EQ(tree.GetItemText(bad), "");
    EXPECT_FALSE(tree.SetItemText(bad, "x"));
    EXPECT_EQ(tree.GetParentItem(bad), nullptr);
    EXPECT_EQ(tree.GetChildItem(bad), nullptr);
    EXPECT_EQ(tree.GetNextSiblingItem(bad), nullptr);
    EXPECT_EQ(tree.InsertItem("child", bad), nullptr);
    EXPECT_EQ(tree.InsertItem("after", root, bad), nullptr);
    EXPECT_FALSE(tree.SelectItem(bad));
    EXPECT_FALSE(tree.Expand(bad, TVE_EXPAND));
    EXPECT_FALSE(tree.DeleteItem(bad));
    EXPECT_FALSE(tree.SetItemData(bad, 1));
    TVITEM item{};
    item.hItem = bad;
    item.mask = TVIF_TEXT;
    EXPECT_FALSE(tree.GetItem(&item));
  }
  EXPECT_EQ(other.GetItemText(foreign), "elsewhere");
  // Deleting a subtree takes the selection with it.
  ASSERT_TRUE(tree.SelectItem(b1));
  ASSERT_TRUE(tree.DeleteItem(bodies));
  EXPECT_EQ(tree.GetSelectedItem(), nullptr);
  EXPECT_FALSE(tree.IsItem(b1));
  EXPECT_EQ(tree.GetCount(), 2u);
  EXPECT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetRootItem(), nullptr);
}

}  // namespace
}  // namespace halvory::test
