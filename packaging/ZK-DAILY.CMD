@echo off
rem ZK-DAILY.CMD: makes the day's quote bulletins. Schedule it once a day (README.txt).
rem Set DATA to your data directory, the folder that holds ZK-QUOTE.LST; any length works.
set DATA=C:\BBS\QUOTES
set PROGRAMS=C:\ZK-BBS

cd /d "%DATA%"
if errorlevel 1 exit /b 1
echo %DATE% %TIME% >>zk-bbs.log
"%PROGRAMS%\ZK-BBS.EXE" . >>zk-bbs.log 2>&1
exit /b %ERRORLEVEL%
