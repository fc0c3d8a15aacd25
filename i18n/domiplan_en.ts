<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Actions</name>
    <message>
        <source>新建设计文件</source>
        <translation>New plan</translation>
    </message>
    <message>
        <source>打开设计文件</source>
        <translation>Open a plan</translation>
    </message>
    <message>
        <source>保存设计文件，以后可以重新打开修改</source>
        <translation>Save the plan, to open and change it later</translation>
    </message>
    <message>
        <source>导出为JPG格式图片，可以上传至网站</source>
        <translation>Export as a JPEG picture to upload to a web site</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>退出程序</source>
        <translation>Exit the program</translation>
    </message>
    <message>
        <source>撤销</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>重做</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>剪切</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>拷贝</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>粘贴</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>放到上层</source>
        <translation>Bring to front</translation>
    </message>
    <message>
        <source>放到下层</source>
        <translation>Send to back</translation>
    </message>
    <message>
        <source>锁定项目</source>
        <translation>Lock items</translation>
    </message>
    <message>
        <source>旋转</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>开门方向</source>
        <translation>Door swing</translation>
    </message>
    <message>
        <source>开门方向|把选中的门翻到墙的另一侧，向另一个房间开</source>
        <translation>Door swing|Turns the selected doors to the other side of their wall, opening into the other room</translation>
    </message>
    <message>
        <source>门铰链</source>
        <translation>Door hinge</translation>
    </message>
    <message>
        <source>门铰链|把选中的门的铰链换到门洞的另一边</source>
        <translation>Door hinge|Moves the hinge of the selected doors to the other side of the opening</translation>
    </message>
    <message>
        <source>水平翻转</source>
        <translation>Flip horizontally</translation>
    </message>
    <message>
        <source>水平翻转|左右翻转选中的图片；墙上的门窗留在墙上</source>
        <translation>Flip horizontally|Mirrors the selected pictures left to right; doors and windows in walls stay in them</translation>
    </message>
    <message>
        <source>垂直翻转</source>
        <translation>Flip vertically</translation>
    </message>
    <message>
        <source>垂直翻转|上下翻转选中的图片；墙上的门窗留在墙上</source>
        <translation>Flip vertically|Mirrors the selected pictures top to bottom; doors and windows in walls stay in them</translation>
    </message>
    <message>
        <source>导出房源图片</source>
        <translation>Listing picture</translation>
    </message>
    <message>
        <source>导出房源图片|带图例、比例尺和指北针的房源图片，可选尺寸和公司标志，供房源网站和打印</source>
        <translation>Listing picture|The plan with legend, scale bar and north arrow at the sizes listing sites take, with your logo if you like, or for print</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>打开…</source>
        <translation>Open…</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>导出图片…</source>
        <translation>Export Picture…</translation>
    </message>
    <message>
        <source>打印…</source>
        <translation>Print…</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>全选</source>
        <translation>Select All</translation>
    </message>
    <message>
        <source>全选|选中图上的所有对象</source>
        <translation>Select All|Selects everything on the plan</translation>
    </message>
    <message>
        <source>锁定线条</source>
        <translation>Lock Lines</translation>
    </message>
    <message>
        <source>锁定线条|锁定或解锁线条，防止改动线条的端点和拐点</source>
        <translation>Lock Lines|Locks or unlocks the lines, so their ends and corners cannot be moved</translation>
    </message>
    <message>
        <source>旋转|把选中的图片顺时针旋转 90°</source>
        <translation>Rotate|Turns the selected pictures 90° clockwise</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>放大|放大显示户型图</source>
        <translation>Zoom In|Shows the plan larger</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>缩小|缩小显示户型图</source>
        <translation>Zoom Out|Shows the plan smaller</translation>
    </message>
    <message>
        <source>实际大小</source>
        <translation>Actual Size</translation>
    </message>
    <message>
        <source>实际大小|按 100% 显示户型图</source>
        <translation>Actual Size|Shows the plan at 100%</translation>
    </message>
    <message>
        <source>缩放至适合</source>
        <translation>Zoom to Fit</translation>
    </message>
    <message>
        <source>缩放至适合|缩放到整个户型图正好显示在窗口中</source>
        <translation>Zoom to Fit|Zooms so the whole plan fills the window</translation>
    </message>
    <message>
        <source>使用帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>使用帮助|在浏览器中打开使用帮助</source>
        <translation>Help|Opens the help in the web browser</translation>
    </message>
    <message>
        <source>关于户型图设计器</source>
        <translation>About Floor Plan Designer</translation>
    </message>
    <message>
        <source>关于户型图设计器|程序的版本</source>
        <translation>About Floor Plan Designer|The program's version</translation>
    </message>
</context>
<context>
    <name>Palette</name>
    <message>
        <source>移动画布</source>
        <translation>Move the canvas</translation>
    </message>
    <message>
        <source>选择</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>画线</source>
        <translation>Wall</translation>
    </message>
    <message>
        <source>插入矩形</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>插入圆边矩形</source>
        <translation>Rounded rectangle</translation>
    </message>
    <message>
        <source>厅</source>
        <translation>厅 Living</translation>
    </message>
    <message>
        <source>房</source>
        <translation>房 Room</translation>
    </message>
    <message>
        <source>卧</source>
        <translation>卧 Bedroom</translation>
    </message>
    <message>
        <source>餐</source>
        <translation>餐 Dining</translation>
    </message>
    <message>
        <source>厨</source>
        <translation>厨 Kitchen</translation>
    </message>
    <message>
        <source>卫</source>
        <translation>卫 Bathroom</translation>
    </message>
    <message>
        <source>储</source>
        <translation>储 Storage</translation>
    </message>
    <message>
        <source>阳</source>
        <translation>阳 Balcony</translation>
    </message>
    <message>
        <source>门</source>
        <translation>Door</translation>
    </message>
    <message>
        <source>拉门(小)</source>
        <translation>Sliding door (S)</translation>
    </message>
    <message>
        <source>拉门(大)</source>
        <translation>Sliding door (L)</translation>
    </message>
    <message>
        <source>平窗(小)</source>
        <translation>Window (S)</translation>
    </message>
    <message>
        <source>平窗(大)</source>
        <translation>Window (L)</translation>
    </message>
    <message>
        <source>凸窗(小)</source>
        <translation>Bay window (S)</translation>
    </message>
    <message>
        <source>凸窗(大)</source>
        <translation>Bay window (L)</translation>
    </message>
    <message>
        <source>垂直楼梯</source>
        <translation>Straight stairs</translation>
    </message>
    <message>
        <source>旋转楼梯</source>
        <translation>Spiral stairs</translation>
    </message>
    <message>
        <source>床</source>
        <translation>Bed</translation>
    </message>
    <message>
        <source>单人床</source>
        <translation>Single bed</translation>
    </message>
    <message>
        <source>双人床</source>
        <translation>Double bed</translation>
    </message>
    <message>
        <source>双人床(有床头柜)</source>
        <translation>Bed, nightstands</translation>
    </message>
    <message>
        <source>单人沙发</source>
        <translation>Armchair</translation>
    </message>
    <message>
        <source>3人沙发</source>
        <translation>3-seat sofa</translation>
    </message>
    <message>
        <source>5人沙发</source>
        <translation>5-seat sofa</translation>
    </message>
    <message>
        <source>方桌</source>
        <translation>Square table</translation>
    </message>
    <message>
        <source>长桌</source>
        <translation>Long table</translation>
    </message>
    <message>
        <source>电视机柜</source>
        <translation>TV cabinet</translation>
    </message>
    <message>
        <source>衣柜</source>
        <translation>Wardrobe</translation>
    </message>
    <message>
        <source>书桌</source>
        <translation>Desk</translation>
    </message>
    <message>
        <source>餐桌</source>
        <translation>Dining table</translation>
    </message>
    <message>
        <source>马桶</source>
        <translation>Toilet</translation>
    </message>
    <message>
        <source>浴缸</source>
        <translation>Bathtub</translation>
    </message>
    <message>
        <source>煤气灶</source>
        <translation>Gas stove</translation>
    </message>
    <message>
        <source>洗衣机</source>
        <translation>Washing machine</translation>
    </message>
    <message>
        <source>花卉</source>
        <translation>Plant</translation>
    </message>
    <message>
        <source>洗手台(短)</source>
        <translation>Wash basin (S)</translation>
    </message>
    <message>
        <source>洗手台(长)</source>
        <translation>Wash basin (L)</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Compass</translation>
    </message>
    <message>
        <source>基本工具</source>
        <translation>Basic tools</translation>
    </message>
    <message>
        <source>文字</source>
        <translation>Room names</translation>
    </message>
    <message>
        <source>门窗,楼梯</source>
        <translation>Openings</translation>
    </message>
    <message>
        <source>床,桌柜,沙发</source>
        <translation>Furniture</translation>
    </message>
    <message>
        <source>其它</source>
        <translation>Other</translation>
    </message>
</context>
<context>
    <name>THouseDesigner</name>
    <message>
        <source>使用帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>细</source>
        <translation>Thin</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Mid</translation>
    </message>
    <message>
        <source>粗</source>
        <translation>Thick</translation>
    </message>
    <message>
        <source>划线的粗细</source>
        <translation>Wall thickness</translation>
    </message>
    <message>
        <source>划线的颜色</source>
        <translation>Wall colour</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>Lengths</translation>
    </message>
    <message>
        <source>显示每段墙的长度</source>
        <translation>Show the length of every wall segment</translation>
    </message>
    <message>
        <source>面积</source>
        <translation>Areas</translation>
    </message>
    <message>
        <source>在房间名称下显示使用面积</source>
        <translation>Show each room&apos;s usable area under its name</translation>
    </message>
    <message>
        <source>黑色</source>
        <translation>Black</translation>
    </message>
    <message>
        <source>深灰</source>
        <translation>Dark grey</translation>
    </message>
    <message>
        <source>灰色</source>
        <translation>Grey</translation>
    </message>
    <message>
        <source>红色</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>深红</source>
        <translation>Dark red</translation>
    </message>
    <message>
        <source>绿色</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>蓝色</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>深蓝</source>
        <translation>Dark blue</translation>
    </message>
    <message>
        <source>棕色</source>
        <translation>Brown</translation>
    </message>
    <message>
        <source>橙色</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>紫色</source>
        <translation>Purple</translation>
    </message>
    <message>
        <source>白色</source>
        <translation>White</translation>
    </message>
    <message>
        <source>自定义...</source>
        <translation>Custom...</translation>
    </message>
    <message>
        <source>设计已被修改, 是否保存?</source>
        <translation>The plan has changed. Save it?</translation>
    </message>
    <message>
        <source>保存户型图为</source>
        <translation>Save the floor plan as</translation>
    </message>
    <message>
        <source>未命名.fpd</source>
        <translation>Untitled.fpd</translation>
    </message>
    <message>
        <source>户型图文件 (*.fpd);;All Files (*)</source>
        <translation>Floor plans (*.fpd);;All Files (*)</translation>
    </message>
    <message>
        <source>Open Graph</source>
        <translation>Open Plan</translation>
    </message>
    <message>
        <source>户型图 (*.fpd);;All Files (*)</source>
        <translation>Floor plans (*.fpd);;All Files (*)</translation>
    </message>
    <message>
        <source>以只读方式打开</source>
        <translation>Open read-only</translation>
    </message>
    <message>
        <source>JPEG 文件 (*.jpg)</source>
        <translation>JPEG pictures (*.jpg)</translation>
    </message>
    <message>
        <source>位图文件 (*.bmp)</source>
        <translation>Bitmaps (*.bmp)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>All Files (*)</translation>
    </message>
    <message>
        <source>未命名.jpg</source>
        <translation>Untitled.jpg</translation>
    </message>
    <message>
        <source>已导出 %1</source>
        <translation>Exported %1</translation>
    </message>
    <message>
        <source>户型图太大，无法导出为一张图片：它会有 %1 x %2 像素，最多 16384 x 16384 像素、256 MB。请用“导出房源图片”按尺寸导出。</source>
        <translation>The plan is too large to export as one picture: it would be %1 x %2 pixels, and at most 16384 x 16384 pixels and 256 MB can be exported. Use “Listing picture” to export it at a size of your choice.</translation>
    </message>
    <message>
        <source>修改文字</source>
        <translation>Change text</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>插入</source>
        <translation>Insert</translation>
    </message>
    <message>
        <source>画线</source>
        <translation>Draw wall</translation>
    </message>
    <message>
        <source>编辑线条</source>
        <translation>Edit wall</translation>
    </message>
    <message>
        <source>移动</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>调整大小</source>
        <translation>Resize</translation>
    </message>
    <message>
        <source>无法写入恢复副本：%1
设计仍在内存中，请尽快保存。</source>
        <translation>The recovery copy cannot be written: %1
The plan is still in memory; please save it soon.</translation>
    </message>
    <message>
        <source>未命名</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>户型图设计器上次没有正常退出。
找到“%1”的恢复副本（%2）。</source>
        <translation>Floor Plan Designer did not end normally last time.
A recovery copy of “%1” was found (%2).</translation>
    </message>
    <message>
        <source>恢复</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>放弃</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>恢复副本无法读取：%1
它已移到 %2</source>
        <translation>The recovery copy cannot be read: %1
It was moved to %2</translation>
    </message>
    <message>
        <source>适合页面</source>
        <translation>Fit to page</translation>
    </message>
    <message>
        <source>1:50，A4</source>
        <translation>1:50, A4</translation>
    </message>
    <message>
        <source>1:50，A3</source>
        <translation>1:50, A3</translation>
    </message>
    <message>
        <source>1:100，A4</source>
        <translation>1:100, A4</translation>
    </message>
    <message>
        <source>1:100，A3</source>
        <translation>1:100, A3</translation>
    </message>
    <message>
        <source>打印</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>比例</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>视图(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>缩放比例</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>%1
版本 %2

为房产经纪人绘制户型图：画墙、放门窗和家具，导出房源图片。</source>
        <translation>%1
Version %2

Floor plans for estate agents: draw the walls, put in doors, windows and furniture, export listing pictures.</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>关于户型图设计器</source>
        <translation>About Floor Plan Designer</translation>
    </message>
    <message>
        <source>线条粗细</source>
        <translation>Line width</translation>
    </message>
    <message>
        <source>线条颜色</source>
        <translation>Line colour</translation>
    </message>
    <message>
        <source>修改墙</source>
        <translation>Change wall</translation>
    </message>
    <message>
        <source>-副本.fpd</source>
        <translation>-copy.fpd</translation>
    </message>
    <message>
        <source>“%1”是以只读方式打开的，不会被覆盖。请用另一个文件名保存。</source>
        <translation>“%1” was opened read-only and is not written over. Save the plan under another name.</translation>
    </message>
</context>
<context>
    <name>TWallTool</name>
    <message>
        <source>按住左键拖动画墙；右键加拐角；输入长度后按 Enter；Shift 45°；Alt 关闭吸附</source>
        <translation>Hold the left button and drag to draw a wall; right-click adds a corner; type a length and press Enter; Shift: 45°; Alt: no snapping</translation>
    </message>
    <message>
        <source>长度: %1 m (Enter 确定)</source>
        <translation>Length: %1 m (Enter to set)</translation>
    </message>
    <message>
        <source>墙段长度（米），Enter 确定，Esc 继续拖动</source>
        <translation>Length of the segment in metres: Enter sets it, Esc goes on dragging</translation>
    </message>
    <message>
        <source>输入墙段长度（米），Enter 确定，Esc 继续拖动</source>
        <translation>Type the length of the segment in metres: Enter sets it, Esc goes on dragging</translation>
    </message>
</context>
<context>
    <name>TPlanDocument</name>
    <message>
        <source>户型图设计器</source>
        <translation>Floor Plan Designer</translation>
    </message>
    <message>
        <source>未命名</source>
        <translation>Untitled</translation>
    </message>
</context>
<context>
    <name>TWallDialog</name>
    <message>
        <source>墙的尺寸</source>
        <translation>Wall Dimensions</translation>
    </message>
    <message>
        <source>各点的位置和每段墙的长度（米）。改长度时，后面的点沿墙的方向移动。</source>
        <translation>The wall's points and the length of each segment, in metres. A changed length moves the points after it along the wall.</translation>
    </message>
    <message>
        <source>X (m)</source>
        <translation>X (m)</translation>
    </message>
    <message>
        <source>Y (m)</source>
        <translation>Y (m)</translation>
    </message>
    <message>
        <source>到下一点的长度 (m)</source>
        <translation>Length to the next point (m)</translation>
    </message>
    <message>
        <source>墙的各点和各段长度</source>
        <translation>The wall's points and segment lengths</translation>
    </message>
    <message>
        <source>粗细:</source>
        <translation>Thickness:</translation>
    </message>
    <message>
        <source>细</source>
        <translation>Thin</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>粗</source>
        <translation>Thick</translation>
    </message>
    <message>
        <source>墙的宽度</source>
        <translation>Wall width</translation>
    </message>
    <message>
        <source>宽度:</source>
        <translation>Width:</translation>
    </message>
</context>
<context>
    <name>TListingDialog</name>
    <message>
        <source>%1 x %2 像素</source>
        <translation>%1 x %2 pixels</translation>
    </message>
    <message>
        <source>1024 x 768（4:3，不带标志）</source>
        <translation>1024 x 768 (4:3, no logo)</translation>
    </message>
    <message>
        <source>1420 x 800</source>
        <translation>1420 x 800</translation>
    </message>
    <message>
        <source>PDF（矢量，300 ppi）</source>
        <translation>PDF (vector, 300 ppi)</translation>
    </message>
    <message>
        <source>PNG 图片 (*.png)</source>
        <translation>PNG pictures (*.png)</translation>
    </message>
    <message>
        <source>JPEG 图片 (*.jpg *.jpeg)</source>
        <translation>JPEG pictures (*.jpg *.jpeg)</translation>
    </message>
    <message>
        <source>PDF 文件 (*.pdf)</source>
        <translation>PDF files (*.pdf)</translation>
    </message>
    <message>
        <source>SVG 文件 (*.svg)</source>
        <translation>SVG files (*.svg)</translation>
    </message>
    <message>
        <source>SVG（矢量）</source>
        <translation>SVG (vector)</translation>
    </message>
    <message>
        <source>免责声明</source>
        <translation>Disclaimer</translation>
    </message>
    <message>
        <source>全部导出…</source>
        <translation>Export all...</translation>
    </message>
    <message>
        <source>全部导出到文件夹</source>
        <translation>Export all into a folder</translation>
    </message>
    <message>
        <source>公司标志</source>
        <translation>Agency logo</translation>
    </message>
    <message>
        <source>分辨率</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>图例（房间尺寸与面积）</source>
        <translation>Legend (room sizes and areas)</translation>
    </message>
    <message>
        <source>图片 (*.png *.jpg *.jpeg *.bmp *.gif *.svg)</source>
        <translation>Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.svg)</translation>
    </message>
    <message>
        <source>地址，例如 幸福路 8 号 3 单元 502</source>
        <translation>The address, for example 8 Xingfu Road, unit 3-502</translation>
    </message>
    <message>
        <source>导出…</source>
        <translation>Export...</translation>
    </message>
    <message>
        <source>导出房源图片</source>
        <translation>Listing picture</translation>
    </message>
    <message>
        <source>尺寸</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>已导出 %1 个文件到 %2</source>
        <translation>%1 files exported to %2</translation>
    </message>
    <message>
        <source>已导出 %1</source>
        <translation>Exported %1</translation>
    </message>
    <message>
        <source>平面图中没有封闭的房间：图片不显示面积。</source>
        <translation>The plan has no closed room: the picture shows no areas.</translation>
    </message>
    <message>
        <source>建筑面积</source>
        <translation>Floor area (deed)</translation>
    </message>
    <message>
        <source>彩色（按房间类型浅色填充）</source>
        <translation>Colour (rooms lightly filled by kind)</translation>
    </message>
    <message>
        <source>户型图</source>
        <translation>plan</translation>
    </message>
    <message>
        <source>指北针</source>
        <translation>North arrow</translation>
    </message>
    <message>
        <source>按房本填写，原样显示</source>
        <translation>As the deed says; shown as typed</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>显示家具</source>
        <translation>Furniture</translation>
    </message>
    <message>
        <source>标志</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>标题</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>样式</source>
        <translation>Style</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>正在导出房源图片…</source>
        <translation>Exporting listing pictures...</translation>
    </message>
    <message>
        <source>比例尺</source>
        <translation>Scale bar</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>自定义分辨率（1:100）</source>
        <translation>Custom resolution (1:100)</translation>
    </message>
    <message>
        <source>自定义尺寸</source>
        <translation>Custom size</translation>
    </message>
    <message>
        <source>质量 </source>
        <translation>Quality </translation>
    </message>
    <message>
        <source>选择…</source>
        <translation>Choose...</translation>
    </message>
    <message>
        <source>选择公司标志</source>
        <translation>Choose the agency logo</translation>
    </message>
    <message>
        <source>长边 2048</source>
        <translation>Longer side 2048</translation>
    </message>
    <message>
        <source>面积核对发现问题，已写在图例中。</source>
        <translation>The area check found problems; the legend lists them.</translation>
    </message>
    <message>
        <source>面积核对发现问题；打开图例可在图片中写出。</source>
        <translation>The area check found problems; turn the legend on to list them in the picture.</translation>
    </message>
    <message>
        <source>黑白</source>
        <translation>Black and white</translation>
    </message>
    <message>
        <source>（无）</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>平面图</source>
        <translation>Plan</translation>
    </message>
    <message>
        <source>立体图</source>
        <translation>3D view</translation>
    </message>
    <message>
        <source>视图</source>
        <translation>View</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>俯角</source>
        <translation>Tilt</translation>
    </message>
    <message>
        <source>制图风格（尺寸线，墙体，门窗图例）</source>
        <translation>Drafting (dimension chains, walls, door and window symbols)</translation>
    </message>
    <message>
        <source>地面浅色</source>
        <translation>Light floor colours</translation>
    </message>
    <message>
        <source>无填充</source>
        <translation>No fill</translation>
    </message>
    <message>
        <source>地板与地砖</source>
        <translation>Wood and tiles</translation>
    </message>
    <message>
        <source>墙体涂黑</source>
        <translation>Solid walls</translation>
    </message>
    <message>
        <source>墙体斜线</source>
        <translation>Hatched walls</translation>
    </message>
    <message>
        <source>制图</source>
        <translation>Drafting</translation>
    </message>
    <message>
        <source>房间内标注面积</source>
        <translation>Area in each room</translation>
    </message>
    <message>
        <source>图框与标题栏</source>
        <translation>Frame and title block</translation>
    </message>
    <message>
        <source>全部导出</source>
        <translation>Export all</translation>
    </message>
</context>
<context>
    <name>Rooms</name>
    <message>
        <source>没有找到封闭的房间：墙体没有围成封闭区域，无法计算面积</source>
        <translation>No closed room found: the walls enclose no region, so no areas can be measured</translation>
    </message>
    <message>
        <source>没有找到封闭的房间：封闭区域内没有房间名称，无法计算面积</source>
        <translation>No closed room found: no closed region holds a room name, so no areas can be measured</translation>
    </message>
    <message>
        <source>房间名称%1不在任何封闭区域内（墙体没有围合，或名称放在了墙外）</source>
        <translation>The room name %1 lies in no closed region (the walls do not close, or the name stands outside them)</translation>
    </message>
    <message>
        <source>%1和%2在同一个封闭区域内，面积只计入%1</source>
        <translation>%1 and %2 are in one closed region; its area counts for %1 only</translation>
    </message>
    <message>
        <source>%1 处墙体互相重叠，重叠部分只计算一次</source>
        <translation>Walls overlap in %1 places; each overlap is counted once</translation>
    </message>
    <message>
        <source>面积合计不符：房间、墙体与未命名区域共 %1 m²，整套外轮廓为 %2 m²</source>
        <translation>The areas do not add up: rooms, walls and unnamed regions make %1 m², the flat&apos;s outline %2 m²</translation>
    </message>
    <message>
        <source>墙体的形状无法计算面积，请检查交叉或重叠的墙体</source>
        <translation>The walls&apos; shapes cannot be measured; check walls that cross or overlap</translation>
    </message>
    <message>
        <source>平面过于复杂，无法计算面积</source>
        <translation>The plan is too complex to measure its areas</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
</context>
<context>
    <name>Documents</name>
    <message>
        <source>“%1”是文件夹，不是户型图文件。</source>
        <translation>“%1” is a folder, not a plan document.</translation>
    </message>
    <message>
        <source>“%1”是设备，不是户型图文件。</source>
        <translation>“%1” is a device, not a plan document.</translation>
    </message>
    <message>
        <source>“%1”是套接字，不是户型图文件。</source>
        <translation>“%1” is a socket, not a plan document.</translation>
    </message>
    <message>
        <source>“%1”超过了户型图文件的大小上限（%2 MB），没有打开。</source>
        <translation>“%1” is larger than a plan document may be (%2 MB); it was not opened.</translation>
    </message>
    <message>
        <source>找不到“%1”。</source>
        <translation>“%1” was not found.</translation>
    </message>
    <message>
        <source>没有读取“%1”的权限。</source>
        <translation>You are not allowed to read “%1”.</translation>
    </message>
    <message>
        <source>无法读取“%1”：%2</source>
        <translation>“%1” could not be read: %2</translation>
    </message>
    <message>
        <source>“%1”不是户型图文件：它的开头没有户型图文件的标记。</source>
        <translation>“%1” is not a plan document: it does not begin as a plan document does.</translation>
    </message>
    <message>
        <source>“%1”已损坏，无法读取：%2</source>
        <translation>“%1” is damaged and cannot be read: %2</translation>
    </message>
    <message>
        <source>无法打开“%1”：%2</source>
        <translation>“%1” could not be opened: %2</translation>
    </message>
    <message>
        <source>屏幕上的户型图没有改变。</source>
        <translation>The plan on screen is unchanged.</translation>
    </message>
</context>
<context>
    <name>TAboutDialog</name>
    <message>
        <source>关于 Domiplan</source>
        <translation>About Domiplan</translation>
    </message>
    <message>
        <source>Domiplan 是自由软件，按 Apache 许可证 2.0 版（%1）发布，不提供任何担保。许可证全文见 /usr/share/doc/domiplan/copyright。</source>
        <translation>Domiplan is free software, released under the Apache License, Version 2.0 (%1), without any warranty. The full text of the licence is in /usr/share/doc/domiplan/copyright.</translation>
    </message>
    <message>
        <source>使用的程序库（Qt 以动态链接方式使用，可换成兼容的版本）：</source>
        <translation>Libraries used (Qt is linked dynamically and may be replaced by a compatible build):</translation>
    </message>
    <message>
        <source>程序库</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>许可证</source>
        <translation>Licence</translation>
    </message>
    <message>
        <source>用途</source>
        <translation>Used for</translation>
    </message>
    <message>
        <source>窗口、绘图、打印和网络</source>
        <translation>Windows, drawing, printing and the network</translation>
    </message>
    <message>
        <source>读取 PDF 底图</source>
        <translation>Reading PDF underlays</translation>
    </message>
    <message>
        <source>导出 JPEG 图片</source>
        <translation>Exporting JPEG pictures</translation>
    </message>
    <message>
        <source>校验更新包的签名</source>
        <translation>Checking the signatures of updates</translation>
    </message>
    <message>
        <source>计算房间和面积</source>
        <translation>Rooms and areas</translation>
    </message>
    <message>
        <source>识别底图中的墙</source>
        <translation>Finding the walls in underlays</translation>
    </message>
    <message>
        <source>识别底图中的文字和数字</source>
        <translation>Reading names and figures in underlays</translation>
    </message>
</context>
<context>
    <name>TView3DWindow</name>
    <message>
        <source>立体图</source>
        <translation>3D View</translation>
    </message>
    <message>
        <source>户型的立体图，拖动鼠标转动</source>
        <translation>The flat in 3D; drag to turn it</translation>
    </message>
    <message>
        <source>向左转</source>
        <translation>Turn Left</translation>
    </message>
    <message>
        <source>向右转</source>
        <translation>Turn Right</translation>
    </message>
    <message>
        <source>剖切</source>
        <translation>Cut Away</translation>
    </message>
    <message>
        <source>墙体在1.2米处剖开，看清房间</source>
        <translation>Cut the walls at 1.2 m to see into the rooms</translation>
    </message>
    <message>
        <source>家具</source>
        <translation>Furniture</translation>
    </message>
    <message>
        <source>房间名称</source>
        <translation>Room Names</translation>
    </message>
</context>
<context>
    <name>TUnderlayTool</name>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>底图(&amp;U)</source>
        <translation>&amp;Underlay</translation>
    </message>
    <message>
        <source>导入底图...</source>
        <translation>Import Underlay...</translation>
    </message>
    <message>
        <source>替换底图...</source>
        <translation>Replace Underlay...</translation>
    </message>
    <message>
        <source>显示底图</source>
        <translation>Show Underlay</translation>
    </message>
    <message>
        <source>不透明度...</source>
        <translation>Opacity...</translation>
    </message>
    <message>
        <source>移动底图</source>
        <translation>Move Underlay</translation>
    </message>
    <message>
        <source>旋转底图...</source>
        <translation>Turn Underlay...</translation>
    </message>
    <message>
        <source>拉直</source>
        <translation>Straighten</translation>
    </message>
    <message>
        <source>校准</source>
        <translation>Calibrate</translation>
    </message>
    <message>
        <source>透视校正</source>
        <translation>Perspective</translation>
    </message>
    <message>
        <source>识别墙体</source>
        <translation>Find Walls</translation>
    </message>
    <message>
        <source>删除底图</source>
        <translation>Remove Underlay</translation>
    </message>
    <message>
        <source>底图</source>
        <translation>Underlay</translation>
    </message>
    <message>
        <source>导入底图</source>
        <translation>Import Underlay</translation>
    </message>
    <message>
        <source>户型图 (*.png *.jpg *.jpeg *.bmp *.tif *.tiff *.webp *.pdf);;所有文件 (*)</source>
        <translation>Floor plans (*.png *.jpg *.jpeg *.bmp *.tif *.tiff *.webp *.pdf);;All files (*)</translation>
    </message>
    <message>
        <source>PDF 的第几页：</source>
        <translation>Page of the PDF:</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>底图已导入：照片可先做透视校正，再拉直并校准比例</source>
        <translation>Underlay imported: flatten a photo with Perspective first, then straighten and calibrate it</translation>
    </message>
    <message>
        <source>底图已导入，比例已知</source>
        <translation>Underlay imported at its known scale</translation>
    </message>
    <message>
        <source>底图已导入：请拉直并校准比例</source>
        <translation>Underlay imported: straighten and calibrate it</translation>
    </message>
    <message>
        <source>隐藏底图</source>
        <translation>Hide Underlay</translation>
    </message>
    <message>
        <source>不透明度 (%)：</source>
        <translation>Opacity (%):</translation>
    </message>
    <message>
        <source>底图不透明度</source>
        <translation>Underlay Opacity</translation>
    </message>
    <message>
        <source>旋转底图</source>
        <translation>Turn Underlay</translation>
    </message>
    <message>
        <source>顺时针旋转角度（度）：</source>
        <translation>Turn clockwise by (degrees):</translation>
    </message>
    <message>
        <source>沿一面应当水平或垂直的墙画一条线（Esc 取消）</source>
        <translation>Draw a line along a wall that should be level or upright (Esc cancels)</translation>
    </message>
    <message>
        <source>沿一段已知长度的尺寸画一条线，再输入它的长度（Esc 取消）</source>
        <translation>Draw a line over a dimension of known length, then type its length (Esc cancels)</translation>
    </message>
    <message>
        <source>比例已设定。可在另一方向再画一条已知长度的线，检查图片是否拉伸（Esc 结束）</source>
        <translation>Scale set. Draw a second line of known length the other way to check the picture for stretch (Esc ends)</translation>
    </message>
    <message>
        <source>拖动底图到新位置（Esc 结束）</source>
        <translation>Drag the underlay to its place (Esc ends)</translation>
    </message>
    <message>
        <source>把四个角点拖到纸张的四角，按回车或“应用”（Esc 取消）</source>
        <translation>Drag the four corners onto the paper's corners, then press Enter or Apply (Esc cancels)</translation>
    </message>
    <message>
        <source>线太短：请沿墙画一条线</source>
        <translation>The line is too short: draw it along a wall</translation>
    </message>
    <message>
        <source>底图已经是正的</source>
        <translation>The underlay is straight already</translation>
    </message>
    <message>
        <source>底图已旋转 %1°</source>
        <translation>Underlay turned by %1°</translation>
    </message>
    <message>
        <source>校准线太短：请沿已知长度的尺寸画一条线</source>
        <translation>The calibration line is too short: draw it over a dimension of known length</translation>
    </message>
    <message>
        <source>这条线的实际长度（如 3600、3.6 m、360 cm）：</source>
        <translation>True length of the line (as 3600, 3.6 m, 360 cm):</translation>
    </message>
    <message>
        <source>校准底图</source>
        <translation>Calibrate Underlay</translation>
    </message>
    <message>
        <source>比例已设定：每米 %1 像素</source>
        <translation>Scale set: %1 pixels a metre</translation>
    </message>
    <message>
        <source>两个方向的比例相差 %1%，图片可能被拉伸。分别使用水平和垂直比例？</source>
        <translation>The two directions' scales differ by %1%: the picture may be stretched. Use separate horizontal and vertical scales?</translation>
    </message>
    <message>
        <source>已分别设定水平和垂直比例</source>
        <translation>Horizontal and vertical scales set apart</translation>
    </message>
    <message>
        <source>保留第一条线的比例</source>
        <translation>The first line's scale is kept</translation>
    </message>
    <message>
        <source>两个方向的比例一致（相差 %1%）</source>
        <translation>Both directions agree (they differ by %1%)</translation>
    </message>
    <message>
        <source>四个角点必须围成一个凸四边形</source>
        <translation>The four corners must make a convex quadrilateral</translation>
    </message>
    <message>
        <source>底图已拉平：请再校准比例</source>
        <translation>Underlay flattened: calibrate it again</translation>
    </message>
    <message>
        <source>请先导入底图</source>
        <translation>Import an underlay first</translation>
    </message>
    <message>
        <source>底图的图片无法读取</source>
        <translation>The underlay's picture cannot be read</translation>
    </message>
    <message>
        <source>底图尚未校准：按假定的比例识别，墙体可能找错、尺寸不准。先校准比例？</source>
        <translation>The underlay is not calibrated: walls would be looked for at an assumed scale, and may be missed or wrongly sized. Calibrate it first?</translation>
    </message>
    <message>
        <source>底图尚未校准：按假定的比例识别，尺寸可能不准</source>
        <translation>The underlay is not calibrated: walls are found at an assumed scale and their sizes may be off</translation>
    </message>
    <message>
        <source>正在识别墙体...</source>
        <translation>Finding walls...</translation>
    </message>
    <message>
        <source>已取消识别</source>
        <translation>Finding walls cancelled</translation>
    </message>
</context>
<context>
    <name>TProposalTool</name>
    <message>
        <source>识别结果（%1）：%2 段墙，%3 个门窗，%4 个房间名</source>
        <translation>Found (%1): %2 walls, %3 doors and windows, %4 room names</translation>
    </message>
    <message>
        <source>全部接受</source>
        <translation>Accept All</translation>
    </message>
    <message>
        <source>框选接受</source>
        <translation>Accept in Rectangle</translation>
    </message>
    <message>
        <source>放弃</source>
        <translation>Reject</translation>
    </message>
    <message>
        <source>未找到墙体</source>
        <translation>No walls found</translation>
    </message>
    <message>
        <source>请检查识别结果：全部接受、框选接受或放弃</source>
        <translation>Check what was found: accept all, accept in a rectangle or reject</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>接受识别结果</source>
        <translation>Accept Found Walls</translation>
    </message>
    <message>
        <source>已加入 %1 段墙和 %2 个门窗</source>
        <translation>%1 walls and %2 doors and windows added</translation>
    </message>
    <message>
        <source>在要接受的部分上拖出一个矩形（Esc 取消）</source>
        <translation>Drag a rectangle over the part to accept (Esc cancels)</translation>
    </message>
    <message>
        <source>矩形内没有识别结果</source>
        <translation>Nothing found lies in the rectangle</translation>
    </message>
</context>
<context>
    <name>Calibration</name>
    <message>
        <source>校准线太短：请沿已知长度的尺寸画一条线</source>
        <translation>The calibration line is too short: draw it over a dimension of known length</translation>
    </message>
    <message>
        <source>长度必须大于 0 且不超过 1 公里</source>
        <translation>The length must be above 0 and at most 1 km</translation>
    </message>
    <message>
        <source>无法识别的长度：请输入如 3600、3.6 m 或 360 cm</source>
        <translation>Unreadable length: type it as 3600, 3.6 m or 360 cm</translation>
    </message>
    <message>
        <source>两条校准线方向太接近：第二条请画在另一个方向上</source>
        <translation>The two calibration lines run too nearly the same way: draw the second one the other way</translation>
    </message>
    <message>
        <source>两条校准线的长度互相矛盾：请检查输入的长度</source>
        <translation>The two calibration lines' lengths contradict each other: check the lengths typed</translation>
    </message>
</context>
<context>
    <name>UnderlayPicture</name>
    <message>
        <source>PDF 文件只有 %1 页，没有第 %2 页</source>
        <translation>The PDF has %1 pages: there is no page %2</translation>
    </message>
    <message>
        <source>PDF 文件已损坏或无法读取</source>
        <translation>The PDF is damaged or cannot be read</translation>
    </message>
    <message>
        <source>PDF 文件有密码保护，无法打开</source>
        <translation>The PDF is protected by a password and cannot be opened</translation>
    </message>
    <message>
        <source>PDF 文件没有页面</source>
        <translation>The PDF has no pages</translation>
    </message>
    <message>
        <source>PDF 页面无法显示</source>
        <translation>The PDF page cannot be rendered</translation>
    </message>
    <message>
        <source>不支持的图片格式：请用 PNG、JPEG、BMP、TIFF、WebP 或 PDF</source>
        <translation>Picture format not supported: use PNG, JPEG, BMP, TIFF, WebP or PDF</translation>
    </message>
    <message>
        <source>图片太大：最多 1 亿像素、解码后 256 MB</source>
        <translation>The picture is too large: at most 100 megapixels and 256 MB decoded</translation>
    </message>
    <message>
        <source>图片文件已损坏或不完整</source>
        <translation>The picture file is damaged or incomplete</translation>
    </message>
    <message>
        <source>找不到文件</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>文件只有 %1 页，没有第 %2 页</source>
        <translation>The file has %1 pages: there is no page %2</translation>
    </message>
    <message>
        <source>无法读取文件</source>
        <translation>The file cannot be read</translation>
    </message>
</context>
<context>
    <name>Trace</name>
    <message>
        <source>没有图片</source>
        <translation>No picture</translation>
    </message>
    <message>
        <source>四个角不构成凸四边形</source>
        <translation>The four corners do not make a convex quadrilateral</translation>
    </message>
    <message>
        <source>校正后的图片超过一亿像素</source>
        <translation>The rectified picture would be larger than 100 megapixels</translation>
    </message>
    <message>
        <source>未找到墙体</source>
        <translation>No walls found</translation>
    </message>
</context>
<context>
    <name>Cad</name>
    <message>
        <source>%1 个图元的坐标无效或过大，已略去</source>
        <translation>%1 entities with invalid or huge coordinates were left out</translation>
    </message>
    <message>
        <source>%1 个房间名不在墙体围成的区域内，未导入</source>
        <translation>%1 room names lie outside the walls and were not imported</translation>
    </message>
    <message>
        <source>%1 段文字含有无法按代码页 %2 解码的字节，已用 � 代替</source>
        <translation>%1 texts hold bytes that do not decode in code page %2; they show as �</translation>
    </message>
    <message>
        <source>不是 DXF 文件：开头没有 SECTION</source>
        <translation>Not a DXF file: it does not begin with a SECTION</translation>
    </message>
    <message>
        <source>不认识图纸的代码页 %1，文字按 UTF-8 或西文读入</source>
        <translation>Unknown code page %1: texts were read as UTF-8 or Western</translation>
    </message>
    <message>
        <source>内存不足，无法读入这张图纸</source>
        <translation>Not enough memory to read this drawing</translation>
    </message>
    <message>
        <source>图块 %1 引用了自身，这一引用已略去</source>
        <translation>Block %1 refers to itself; that reference was left out</translation>
    </message>
    <message>
        <source>图块 %1 的阵列过大（%2 × %3），已略去</source>
        <translation>The array of block %1 is too large (%2 × %3) and was left out</translation>
    </message>
    <message>
        <source>图块展开后图元过多：只读入了前 %1 个</source>
        <translation>Too many entities once the blocks are expanded: only the first %1 were read</translation>
    </message>
    <message>
        <source>图块嵌套超过 %1 层，更深的部分已略去</source>
        <translation>Blocks nested deeper than %1 levels: the deeper parts were left out</translation>
    </message>
    <message>
        <source>图纸单位（$INSUNITS = %1）不是长度单位，按毫米读入</source>
        <translation>The drawing's units ($INSUNITS = %1) are no length; read as millimetres</translation>
    </message>
    <message>
        <source>图纸过大：超过 %1 个图元</source>
        <translation>The drawing is too large: more than %1 entities</translation>
    </message>
    <message>
        <source>墙体图层以外的 %1 条线（家具、尺寸、轴线等）未导入</source>
        <translation>%1 lines outside the wall layers (furniture, dimensions, axes, ...) were not imported</translation>
    </message>
    <message>
        <source>已取消读入</source>
        <translation>Reading cancelled</translation>
    </message>
    <message>
        <source>引用了不存在的图块 %1</source>
        <translation>A reference to block %1, which the drawing does not have</translation>
    </message>
    <message>
        <source>按图纸单位计，这套房约 %1 平方米，单位可能不对</source>
        <translation>In the drawing's units the flat measures about %1 m²; the units may be wrong</translation>
    </message>
    <message>
        <source>文件不完整（在第 %1 行中断）：只读入了中断前的部分</source>
        <translation>The file is incomplete (it breaks off at line %1): only what comes before was read</translation>
    </message>
    <message>
        <source>文件中有一节没有结束（缺少 ENDSEC）</source>
        <translation>A section of the file is never closed (ENDSEC missing)</translation>
    </message>
    <message>
        <source>文件过大（超过 %1 MB），未读入</source>
        <translation>The file is too large (over %1 MB) and was not read</translation>
    </message>
    <message>
        <source>无法写入文件 %1</source>
        <translation>Cannot write the file %1</translation>
    </message>
    <message>
        <source>无法打开文件 %1</source>
        <translation>Cannot open the file %1</translation>
    </message>
    <message>
        <source>未读入的图元类型：%1</source>
        <translation>Entity types not read: %1</translation>
    </message>
    <message>
        <source>第 %1 行应是组码，却是“%2”：文件已损坏或不是 DXF 文件</source>
        <translation>Line %1 should hold a group code but holds “%2”: the file is damaged or not a DXF file</translation>
    </message>
    <message>
        <source>读取图纸超过了 %1 秒的时限，已停止</source>
        <translation>Reading the drawing took longer than %1 seconds and was stopped</translation>
    </message>
    <message>
        <source>这是 DWG 文件，不是 DXF：请在 CAD 程序中另存为 DXF</source>
        <translation>This is a DWG file, not DXF: save it as DXF in your CAD program</translation>
    </message>
    <message>
        <source>这是二进制 DXF 文件，暂不支持：请在 CAD 程序中另存为 ASCII DXF</source>
        <translation>Binary DXF is not supported: save it as ASCII DXF in your CAD program</translation>
    </message>
    <message>
        <source>所选图层上没有找到成对的平行线（相距 6-50 厘米）：请选择画墙线的图层</source>
        <translation>No pairs of parallel lines 6-50 cm apart on the chosen layers: choose the layers the walls are drawn on</translation>
    </message>
</context>
<context>
    <name>TCadTool</name>
    <message>
        <source>%1：找到 %2 面墙、%3 个门窗、%4 个房间名；请接受或放弃</source>
        <translation>%1: %2 walls, %3 doors and windows, %4 room names found; accept or reject them</translation>
    </message>
    <message>
        <source>AutoCAD 2000 DXF (*.dxf)</source>
        <translation>AutoCAD 2000 DXF (*.dxf)</translation>
    </message>
    <message>
        <source>AutoCAD R12 DXF (*.dxf)</source>
        <translation>AutoCAD R12 DXF (*.dxf)</translation>
    </message>
    <message>
        <source>CAD 图纸</source>
        <translation>CAD drawing</translation>
    </message>
    <message>
        <source>DXF 图纸 (*.dxf *.DXF);;所有文件 (*)</source>
        <translation>DXF drawings (*.dxf *.DXF);;All files (*)</translation>
    </message>
    <message>
        <source>从 DXF 图纸中识别墙体、门窗和房间名</source>
        <translation>Find the walls, doors, windows and room names in a DXF drawing</translation>
    </message>
    <message>
        <source>分米</source>
        <translation>decimetres</translation>
    </message>
    <message>
        <source>厘米</source>
        <translation>centimetres</translation>
    </message>
    <message>
        <source>毫米</source>
        <translation>millimetres</translation>
    </message>
    <message>
        <source>米</source>
        <translation>metres</translation>
    </message>
    <message>
        <source>英寸</source>
        <translation>inches</translation>
    </message>
    <message>
        <source>英尺</source>
        <translation>feet</translation>
    </message>
    <message>
        <source>勾选画墙线的图层（相距 6-50 厘米的成对平行线会成为墙体）：</source>
        <translation>Tick the layers the walls are drawn on (pairs of parallel lines 6-50 cm apart become walls):</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>图纸单位</source>
        <translation>Drawing units</translation>
    </message>
    <message>
        <source>导入 CAD 图纸</source>
        <translation>Import CAD drawing</translation>
    </message>
    <message>
        <source>导入 CAD…</source>
        <translation>Import CAD…</translation>
    </message>
    <message>
        <source>导出 CAD 图纸</source>
        <translation>Export CAD drawing</translation>
    </message>
    <message>
        <source>导出 CAD…</source>
        <translation>Export CAD…</translation>
    </message>
    <message>
        <source>已导出 %1</source>
        <translation>Exported %1</translation>
    </message>
    <message>
        <source>把户型图导出为 DXF 图纸（毫米）</source>
        <translation>Export the plan as a DXF drawing (millimetres)</translation>
    </message>
    <message>
        <source>按图纸的单位（%1）计，这套房约 %2 平方米，不像一套住宅。
按%3读入吗？</source>
        <translation>In the drawing's units (%1) the flat measures about %2 m², which is unlike a flat.
Read it in %3?</translation>
    </message>
    <message>
        <source>无法导入 %1：%2。户型图没有改变。</source>
        <translation>Cannot import %1: %2. The plan is unchanged.</translation>
    </message>
    <message>
        <source>正在读取 %1…</source>
        <translation>Reading %1…</translation>
    </message>
    <message>
        <source>没有选择墙体图层</source>
        <translation>No wall layer chosen</translation>
    </message>
    <message>
        <source>选择墙体图层</source>
        <translation>Choose the wall layers</translation>
    </message>
    <message>
        <source>（关闭）</source>
        <translation> (off)</translation>
    </message>
</context>
</TS>
