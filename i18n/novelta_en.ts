<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>TNoveltaForm</name>
    <message>
        <source>自动升级</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>开始升级&amp;I</source>
        <translation>&amp;Install</translation>
    </message>
    <message>
        <source>取消&amp;C</source>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>下载新版本程序...</source>
        <translation>Downloading the new version...</translation>
    </message>
    <message>
        <source>下载完成，请点击开始升级</source>
        <translation>Downloaded. Press Install to update.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>%1已运行，请关闭后执行安装更新！</source>
        <translation>%1 is running. Please close it, then install the update.</translation>
    </message>
    <message>
        <source>正在升级程序...</source>
        <translation>Updating the program...</translation>
    </message>
    <message>
        <source>升级程序成功！</source>
        <translation>The program was updated.</translation>
    </message>
    <message>
        <source>确定&amp;O</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Casalux自动升级</source>
        <translation>Casalux Update</translation>
    </message>
</context>
<context>
    <name>TUpdater</name>
    <message>
        <source>无法下载安装程序!</source>
        <translation>The installer could not be downloaded.</translation>
    </message>
    <message>
        <source>安装程序校验失败!</source>
        <translation>The installer failed its check.</translation>
    </message>
    <message>
        <source>安装程序运行失败!</source>
        <translation>The installer failed.</translation>
    </message>
</context>
<context>
    <name>UpgradeMessage</name>
    <message>
        <source>当前版本是: </source>
        <translation>Installed version: </translation>
    </message>
    <message>
        <source>最新版本是: </source>
        <translation>Latest version: </translation>
    </message>
    <message>
        <source>功能更新:</source>
        <translation>What is new:</translation>
    </message>
    <message>
        <source>是否升级到最新版本？</source>
        <translation>Update to the latest version?</translation>
    </message>
</context>
</TS>
