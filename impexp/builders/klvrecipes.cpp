// The Recipes module: a recipe with its ingredients, instructions and
// nutritional values, all kept as text.
#include "klvmodulenums.h"
#include "klvmodules.h"
#include "klvstdmodule.h"

namespace {
// The field type is left to the caller: the entries on the left side of the view add the string
// type, those of the nutrition loop do not.
ControlSpec Entry(int field, int x, int y, int w, const char* heading) {
  return ControlSpec(CONTROL_TYPE_ENTRY_FIELD, field, x, y, w, 15, heading);
}
}  // namespace

// The definition is record 1 and its view record 2, and the standard values refer to them by these
// numbers.
ModuleTable RecipesTable() {
  const Ref T = Rec(1);
  ModuleTable table{"Recipes", {}, {}};
  // Title stands apart because it alone carries the icon text mark. The loop adds the other
  // sixteen as plain text, and a name's place gives its field number: Description is 2,
  // Instructions 6, Serving Size 7 and Food Exchange 17. A new name belongs at the end unless the
  // numbers below are changed with it.
  std::vector<FieldSpec> fields{{FIELD_TYPE_STRING, "Title", iconTextFieldId}};
  for (const char* name : {"Description", "Category", "Ingredients", "Servings", "Instructions", "Serving Size",
                           "Calories", "Calories From Fat", "Total Fat", "Saturated Fat", "Cholesterol", "Sodium",
                           "Carbohydrates", "Protein", "Vitamins", "Food Exchange"})
    fields.push_back({FIELD_TYPE_STRING, name});
  table.steps.push_back({DefSpec{"Recipe", Rec(2), "recipe.ico", makeDataStringFromFirstFieldFunction, fields}});

  // Vertical positions count from the bottom of the window. The Ingredients box reaches 155 + 58 =
  // 213, which puts its top edge level with its heading at 199 + 15 = 214.
  std::vector<ControlSpec> view{
      Entry(1, 97, 315, 240, "Title:").withFieldType(FIELD_TYPE_STRING).withFieldSpecial(iconTextFieldId),
      Entry(2, 97, 275, 240, "Description:").withFieldType(FIELD_TYPE_STRING),
      Entry(3, 97, 240, 240, "Category:").withFieldType(FIELD_TYPE_STRING),
      ControlSpec(CONTROL_TYPE_TEXT, 0, 14, 199, 76, 15, "Ingredients:"),
      ControlSpec(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 4, 94, 155, 240, 58)
          .withOpt(ALLOW_WORDWRAP)
          .withFieldType(FIELD_TYPE_STRING),
      Entry(5, 96, 125, 59, "Servings:").withFieldType(FIELD_TYPE_STRING),
      ControlSpec(CONTROL_TYPE_TEXT, 0, 10, 89, 82, 15, "Instructions:"),
      ControlSpec(CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 6, 95, 17, 240, 90)
          .withOpt(ALLOW_WORDWRAP)
          .withFieldType(FIELD_TYPE_STRING),
      ControlSpec(CONTROL_TYPE_GROUPBOX, 0, 360, 5, 240, 340, "Nutritional Values"),
  };
  // The nutritional values, one above the other, 30 apart.
  const struct { int x, w; const char* heading; } nutrition[] = {
      {470, 55, "Serving Size:"}, {470, 55, "Calories:"},    {515, 55, "From Fat:"},      {470, 55, "Total Fat:"},
      {515, 55, "Saturated Fat:"}, {470, 55, "Cholesterol:"}, {470, 55, "Sodium:"},        {470, 55, "Carbohydrates:"},
      {470, 55, "Protein:"},       {470, 75, "Vitamins:"},    {470, 75, "Food Exchange:"}};
  // Rows and fields are matched by order alone: the eleven rows take fields 7 to 17, so they must
  // stand in the order of the names above. "From Fat:" is the third row and so field 9, "Calories
  // From Fat". The last row lands at 310 - 10 * 30 = 10, just inside the group box that starts at
  // 5; a twelfth would fall to -20, below the window.
  int field = 7, y = 310;
  for (const auto& n : nutrition) {
    view.push_back(Entry(field++, n.x, y, n.w, n.heading));
    y -= 30;
  }
  // The control list is moved into the step and must not be used afterwards, so the nutrition rows
  // have to be added before this.
  table.steps.push_back({ViewSpec{"Recipe", 620, 350, T, std::move(view)}});

  // Title, field 1, serves as index key, search field and first column alike. The display fields
  // print 1 to 6, from the top down at 370 to 270; the nutritional values, 7 to 17, are not among
  // them. Description is the one field with a print box.
  StandardValues v{
      .title = "Recipes",
      .typeName = "Recipe",
      .mainType = T,
      .mainView = Rec(2),
      .contentsName = "Recipes Table of Contents",
      .contentsIconText = "Recipes Table Of Contents",
      .listingName = "Recipes Listing",
      .reportName = "Recipes Listing",
      .reportTitle = "Recipes Listing Report",
      .printIconText = "Recipes Print Window",
      .bitmap = "recipe.ico",
      .iconFile = "recipe.ico",
      .iconNum = RecipeIconNum,
      .indexName = "RecTitl",
      .indexKey = 1,
      .search = {ControlSpec(CONTROL_TYPE_SEARCH_FIELD, 0, 173, 291, 261, 15, "Title:")
                     .withOpt(1)
                     .withAdd1(FIELD_TYPE_STRING)
                     .withFn(SearchFn(T, StartsWith, 1))},
      .columns = {{1, "Title"}, {2, "Description"}, {3, "Category"}},
      .printBoxes = {ControlSpec(CONTROL_TYPE_PRINT_CHECKBOX, 0, 215, 165, 100, 15, "Description")
                         .withFieldType(FIELD_TYPE_INT)
                         .withPrintBox({T, 2, 0, 0})},
      .bodyY = 260,
      .displayFields =
          {ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 1, 65, 370, 430, 15, "Title").withFont("Times New Roman Bold", 10),
           ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 5, 65, 345, 35, 15, "Servings").withText2("Servings:"),
           ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 3, 210, 345, 250, 15, "Category")
               .withOpt(DONT_PRINT_IF_NOT_SET)
               .withText2("Category:"),
           ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 2, 65, 320, 400, 15, "Description")
               .withOpt(DONT_PRINT_IF_NOT_SET)
               .withText2("Description:"),
           ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 4, 65, 295, 400, 15, "Ingredients")
               .withOpt(IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET)
               .withText2("Ingredients:"),
           ControlSpec(CONTROL_TYPE_DISPLAY_FIELD, 6, 65, 270, 400, 15, "Instructions")
               .withOpt(IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET)
               .withText2("Instructions:")},
  };
  // Called once the recipe's own two steps are in, so that Rec(1) and Rec(2) mean the definition
  // and its view.
  AddStandardRecords(table, v);
  return table;
}

// Needs no further values: the table looks up no other type and has no Arg in its own steps.
int BuildRecipesModule(RexxGlobals* g) { return BuildModule(g, RecipesTable()); }
