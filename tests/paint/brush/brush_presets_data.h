#pragma once
// Three of the built-in sample brushes, complete, as Shift-JIS brush text.

namespace brush_presets {

// Gペン 12_150
const char* const kGPen =
    "b.bitmap_file=\x89~|b.bitmap_folder=|b.n1=40|b.n10=1|b.n100=|b.n11=0|"
    "b.n12=1|b.n13=0|b.n14=256|b.n15=1|b.n16=3|b.n17=0|b.n18=0|b.n2=256|"
    "b.n201=0 0 1856 563 3392 2662 4096 4096|"
    "b.n202=0 0 1984 1945 4096 4096|b.n203=0 0 3104 2304 4096 4096|b.n21=1|"
    "b.n22=1|b.n23=0|b.n24=0|b.n25=0|b.n26=100|b.n27=0|b.n28=0|b.n29=100|"
    "b.n3=6.06758295035693|b.n30=0|b.n31=0|b.n32=0|b.n33=0|b.n34=0|b.n35=0|"
    "b.n36=1|b.n37=4|b.n38=140|b.n39=0|b.n4=0|b.n40=0|b.n41=0|b.n42=0|"
    "b.n43=0|b.n44=1|b.n45=4|b.n46=0|b.n48=256|b.n5=256|b.n6=0|b.n8=\x92\xca\x8f\xed|"
    "b.texture_file=|b.texture_folder=|";
// 格子 9_478
const char* const kLattice =
    "b.n2=55|b.n6=0|b.n4=118|b.n13=0|b.n5=18|b.n14=256|b.n18=0|b.n17=0|"
    "b.n16=1|b.n12=1|b.n3=101.897568500214|b.n21=1|b.n22=204|b.n23=0|"
    "b.n24=1.26639540046529|b.n25=0|b.n31=0|b.n28=0|b.n26=100|b.n27=0|"
    "b.n29=0|b.n30=1|b.n33=0|b.n32=0|b.n34=0|b.n35=54.5454545454545|"
    "b.n36=0.628099173553719|b.n37=4|b.n38=137|b.n39=0|b.n40=0|b.n41=1|"
    "b.n42=0|b.n43=0|b.n100=|b.n1=28.8542547732779|b.n8=\x8b\xab\x8a" "E|b.n10=2|b.n11=1|"
    "b.n15=1|b.bitmap_file=\x89~2|b.bitmap_folder=|b.texture_file=|"
    "b.texture_folder=|";
// 鉛筆K
const char* const kPencilK =
    "b.bitmap_file=\x83o\x83T\x83o\x83T\x95M|b.bitmap_folder=|b.color=|b.layer=|"
    "b.n1=9.8471493719018|b.n10=3|b.n100=|b.n11=1|b.n12=1|b.n13=0|"
    "b.n14=256|b.n15=1|b.n16=3|b.n17=0|b.n18=0|b.n2=231|"
    "b.n201=0 0 416 972 1600 1433 4096 4096|"
    "b.n202=0 0 192 768 544 512 736 819 928 1843 1184 921 1408 2457 1664 1433 1824 1075 1952 1792 2225 2150 2400 2355 2624 1433 2801 2304 2883 1740 3264 2508 3520 1792 3808 2560 4096 4096|"
    "b.n203=|b.n204=0 0 4096 0|b.n205=0 0 4096 0|b.n21=1|b.n22=1|b.n23=0|"
    "b.n24=0|b.n25=3|b.n26=17.3913043478261|b.n27=28.695652173913|"
    "b.n28=13.0434782608696|b.n29=12.3188405797101|b.n3=9.9144916542686801|"
    "b.n30=0|b.n31=0|b.n32=0|b.n33=0|b.n34=0|b.n35=0|b.n36=1|b.n37=4|"
    "b.n38=140|b.n39=0|b.n4=31|b.n40=0|b.n41=0|b.n42=0|b.n43=0|b.n44=10|"
    "b.n45=8|b.n46=0|b.n48=256|b.n49=0|b.n5=256|b.n50=0|b.n51=256|b.n52=0|"
    "b.n53=0|b.n54=0|b.n55=0|b.n6=0|b.n8=\x92\xca\x8f\xed|b.texture_file=|"
    "b.texture_folder=|b.tool=";

}  // namespace brush_presets
