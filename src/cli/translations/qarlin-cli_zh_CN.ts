<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en">
<context>
    <name>CliText</name>
    <message>
        <source>-o goes with --ical.</source>
        <translation>-o 须与 --ical 一起使用。</translation>
    </message>
    <message>
        <source>Write the booked programmes as iCalendar (RFC 5545).</source>
        <translation>将已预约的节目写成 iCalendar（RFC 5545）。</translation>
    </message>
    <message>
        <source>Data folder (default: $QARLIN_DATA_DIR, else ~/.local/share/Qarlin).</source>
        <translation>数据文件夹（默认：$QARLIN_DATA_DIR，否则 ~/.local/share/Qarlin）。</translation>
    </message>
    <message>
        <source>Pretend it is this local time, &quot;YYYY-MM-DD HH:MM[:SS]&quot;.</source>
        <translation>假定现在是此本地时间，格式为“YYYY-MM-DD HH:MM[:SS]”。</translation>
    </message>
    <message>
        <source>Local time zone, an IANA name such as Asia/Shanghai.</source>
        <translation>本地时区，IANA 名称，例如 Asia/Shanghai。</translation>
    </message>
    <message>
        <source>Print results as JSON.</source>
        <translation>以 JSON 格式输出结果。</translation>
    </message>
    <message>
        <source>Show this help.</source>
        <translation>显示此帮助。</translation>
    </message>
    <message>
        <source>Show the version.</source>
        <translation>显示版本。</translation>
    </message>
    <message>
        <source>no command given; &quot;qarlin-cli --help&quot; lists the commands.</source>
        <translation>未给出命令；“qarlin-cli --help”列出所有命令。</translation>
    </message>
    <message>
        <source>there is no command &quot;%1&quot;; the commands are %2.</source>
        <translation>没有命令“%1”；可用的命令有 %2。</translation>
    </message>
    <message>
        <source>%1 Usage: qarlin-cli %2</source>
        <translation>%1 用法：qarlin-cli %2</translation>
    </message>
    <message>
        <source>missing arguments for %1; usage: qarlin-cli %2</source>
        <translation>%1 缺少参数；用法：qarlin-cli %2</translation>
    </message>
    <message>
        <source>too many arguments for %1; usage: qarlin-cli %2</source>
        <translation>%1 的参数过多；用法：qarlin-cli %2</translation>
    </message>
    <message>
        <source>Usage: qarlin-cli [global options] %1</source>
        <translation>用法：qarlin-cli [全局选项] %1</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>选项：</translation>
    </message>
    <message>
        <source>Global options:</source>
        <translation>全局选项：</translation>
    </message>
    <message>
        <source>Usage: qarlin-cli [global options] COMMAND [arguments]</source>
        <translation>用法：qarlin-cli [全局选项] 命令 [参数]</translation>
    </message>
    <message>
        <source>The programme guide from a terminal, on the same data folder and bookings file (tv.qdx)
as the desktop program.</source>
        <translation>终端里的节目指南，与桌面程序共用同一个数据文件夹和预约文件（tv.qdx）。</translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation>命令：</translation>
    </message>
    <message>
        <source>&quot;qarlin-cli COMMAND --help&quot; describes one command.</source>
        <translation>“qarlin-cli 命令 --help”说明单个命令。</translation>
    </message>
    <message>
        <source>Exit status: 0 success, 1 the operation failed, 2 a usage error.</source>
        <translation>退出状态：0 成功，1 操作失败，2 用法错误。</translation>
    </message>
    <message>
        <source>export needs its format: qarlin-cli export --xmltv.</source>
        <translation>export 需要指定格式：qarlin-cli export --xmltv。</translation>
    </message>
    <message>
        <source>--week wants the week key of a Monday such as 2011-4-11, not &quot;%1&quot;.</source>
        <translation>--week 需要某个星期一的周键（如 2011-4-11），而不是“%1”。</translation>
    </message>
    <message>
        <source>the week %1 is not installed in %2.</source>
        <translation>%2 中未安装 %1 这一周。</translation>
    </message>
    <message>
        <source>there are no listings to export.</source>
        <translation>没有可导出的节目单。</translation>
    </message>
    <message>
        <source>cannot write the guide.</source>
        <translation>无法写出节目指南。</translation>
    </message>
    <message>
        <source>The installed week (this week&apos;s, else the next) as an XMLTV guide.</source>
        <translation>将已安装的一周（本周，否则下周）导出为 XMLTV 节目指南。</translation>
    </message>
    <message>
        <source>Write XMLTV.</source>
        <translation>写出 XMLTV。</translation>
    </message>
    <message>
        <source>The week key of an installed week, such as 2011-4-11.</source>
        <translation>已安装的某一周的周键，例如 2011-4-11。</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no http(s) address.</source>
        <translation>“%1”不是 http(s) 地址。</translation>
    </message>
    <message>
        <source>cannot download the guide from %1.</source>
        <translation>无法从 %1 下载节目指南。</translation>
    </message>
    <message numerus="yes">
        <source>%1  ← %2 &quot;%3&quot;: %n programme(s)</source>
        <translation>
            <numerusform>%1  ← %2 &quot;%3&quot;：%n 个节目</numerusform>
        </translation>
    </message>
    <message>
        <source>catalog channels left empty (%1): %2</source>
        <translation>没有节目的目录频道（%1）：%2</translation>
    </message>
    <message>
        <source>XMLTV channels that fed none (%1):</source>
        <translation>未对应任何目录频道的 XMLTV 频道（%1）：</translation>
    </message>
    <message numerus="yes">
        <source>%1 &quot;%2&quot;: %3 (%n programme(s))</source>
        <translation>
            <numerusform>%1 &quot;%2&quot;：%3（%n 个节目）</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n repeated programme(s) (same channel and start) dropped</source>
        <translation>
            <numerusform>已丢弃 %n 个重复节目（同一频道、同一开始时间）</numerusform>
        </translation>
    </message>
    <message>
        <source>the mapping file %1 does not exist.</source>
        <translation>映射文件 %1 不存在。</translation>
    </message>
    <message>
        <source>--proxy goes with an http(s) address only.</source>
        <translation>--proxy 只能与 http(s) 地址一起使用。</translation>
    </message>
    <message>
        <source>cannot import %1: %2; nothing was installed.</source>
        <translation>无法导入 %1：%2；未安装任何内容。</translation>
    </message>
    <message>
        <source>no channel of %1 maps to a catalog channel; nothing was installed (map them in %2).</source>
        <translation>%1 中没有频道对应到目录频道；未安装任何内容（请在 %2 中设置映射）。</translation>
    </message>
    <message numerus="yes">
        <source>installed the week(s) %1</source>
        <translation>
            <numerusform>已安装以下周：%1</numerusform>
        </translation>
    </message>
    <message>
        <source>Convert an XMLTV guide (plain or gzip) into listing weeks and install them.</source>
        <translation>将 XMLTV 节目指南（纯文本或 gzip）转换为每周节目单并安装。</translation>
    </message>
    <message>
        <source>Channel mapping file, lines &quot;XMLTV id or name = catalog channel&quot; (default: xmltv-channels.ini in the settings folder).</source>
        <translation>频道映射文件，每行为“XMLTV 标识或名称 = 目录频道”（默认：设置文件夹中的 xmltv-channels.ini）。</translation>
    </message>
    <message>
        <source>The proxy for an http(s) address (default: the CarrierProxy setting).</source>
        <translation>http(s) 地址所用的代理（默认：CarrierProxy 设置）。</translation>
    </message>
    <message>
        <source>cannot write to the standard output.</source>
        <translation>无法写入标准输出。</translation>
    </message>
    <message>
        <source>cannot write %1: %2.</source>
        <translation>无法写入 %1：%2。</translation>
    </message>
    <message>
        <source>The file to write (default: standard output).</source>
        <translation>要写入的文件（默认：标准输出）。</translation>
    </message>
</context>
</TS>
